// The search index: one plain-text record per findable item of the book,
// made from the files as read, in a fixed order (the manuscript, then each
// board kind in the order of model/kinds). Damaged files give empty content.

import type { ChapterInfo } from "../bridge/records";
import { splitDocument, trimSpace, type DocFormat } from "../model/document";
import { searchedKinds } from "../model/kinds";
import { searchFields, type SearchRecord } from "../model/search-record";
import { manuscriptTarget } from "../model/sections";

export interface ReadDocument {
  info: ChapterInfo;
  text: string;
}

/**
 * What the index is made of: a record for each file read one by one, made
 * as soon as it is read, and the texts of the board files.
 */
export interface IndexParts {
  chapters: SearchRecord[];
  scenes: SearchRecord[];
  /** The listed chapters and scenes, whose titles the outline's cards show. */
  listed: readonly ChapterInfo[];
  /**
   * By board kind name: the text of a kind kept in one file, or the records
   * of a kind kept one file per entry. A kind left out gives no records.
   */
  boards: { readonly [kind: string]: string | readonly SearchRecord[] };
}

export function documentRecord({ info, text }: ReadDocument, kind: "chapter" | "scene", format: DocFormat): SearchRecord {
  const { title, body } = splitDocument(text, format);
  return {
    section: "manuscript",
    focusTarget: manuscriptTarget({ kind, filename: info.filename }),
    kind: kind === "chapter" ? "Chapter" : "Scene",
    title: trimSpace(title) || info.title,
    fields: searchFields(["title", title], ["text", body]),
  };
}

export function indexRecords(parts: IndexParts): SearchRecord[] {
  const titles = new Map<string, string>();
  for (const info of parts.listed) titles.set(info.filename, info.title);
  const boards = searchedKinds.flatMap(({ entry, search }) => {
    const part = parts.boards[entry.name];
    if (typeof part !== "string") return part ?? [];
    return "records" in search ? search.records(part, titles) : [];
  });
  return [...parts.chapters, ...parts.scenes, ...boards];
}
