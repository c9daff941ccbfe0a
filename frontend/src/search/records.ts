// The search index: one plain-text record per findable item of the book,
// made from the files as read, in a fixed order (manuscript, outline,
// characters, codex, atlas, note board). Damaged files give empty content.

import type { ChapterInfo } from "../bridge/records";
import { parseAtlas } from "../model/atlas";
import { characterName, parseCharacter } from "../model/character";
import { codexFileTitle, parseCodexEntry } from "../model/codex-entry";
import { splitDocument, trimSpace, type DocFormat } from "../model/document";
import { parseNoteBoard } from "../model/note-board";
import { parseOutlines, type Outline, type OutlineNode } from "../model/outline";
import { manuscriptTarget, worldTarget } from "../model/sections";
import type { SearchField, SearchRecord } from "./matching";

export interface ReadDocument {
  info: ChapterInfo;
  text: string;
}

export interface ReadFile {
  filename: string;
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
  outline: string;
  characters: SearchRecord[];
  codex: SearchRecord[];
  atlas: string;
  noteBoard: string;
}

/** Fields whose text is blank are left out. */
function fields(...pairs: [string, string][]): SearchField[] {
  return pairs.filter(([, text]) => trimSpace(text) !== "").map(([label, text]) => ({ label, text }));
}

export function documentRecord({ info, text }: ReadDocument, kind: "chapter" | "scene", format: DocFormat): SearchRecord {
  const { title, body } = splitDocument(text, format);
  return {
    section: "manuscript",
    focusTarget: manuscriptTarget({ kind, filename: info.filename }),
    kind: kind === "chapter" ? "Chapter" : "Scene",
    title: trimSpace(title) || info.title,
    fields: fields(["title", title], ["text", body]),
  };
}

const cardKinds = { point: "Story point", scene: "Scene", chapter: "Chapter" } as const;

function cardRecord(node: OutlineNode, titles: ReadonlyMap<string, string>, prefix: string): SearchRecord {
  const listed = node.kind === "point" ? undefined : titles.get(node.file);
  return {
    section: "outline",
    focusTarget: node.id,
    kind: prefix + cardKinds[node.kind],
    title: listed || node.title || "Untitled",
    fields: fields(...(node.kind === "point" ? [["title", node.title] as [string, string]] : []), ["note", node.note], ["tag", node.tagLabel]),
  };
}

function outlineRecords(outlines: readonly Outline[], titles: ReadonlyMap<string, string>): SearchRecord[] {
  return outlines.flatMap((outline) => {
    const prefix = outlines.length > 1 ? `${outline.name} · ` : "";
    const cards = outline.nodes.map((node) => cardRecord(node, titles, prefix));
    const arcs: SearchRecord[] = outline.groups.map((arc) => ({
      section: "outline",
      focusTarget: arc.members[0] ?? "",
      kind: prefix + "Plot arc",
      title: arc.label || "Untitled arc",
      fields: fields(["label", arc.label], ["note", arc.note]),
    }));
    return [...cards, ...arcs];
  });
}

export function characterRecord({ filename, text }: ReadFile): SearchRecord {
  const sheet = parseCharacter(text);
  return {
    section: "characters",
    focusTarget: filename,
    kind: "Character",
    title: characterName(sheet.name, filename),
    fields: fields(
      ["name", sheet.name],
      ["pronunciation", sheet.pronunciation],
      ["role", sheet.role],
      ["bio", sheet.bio],
      ...sheet.attrs.map((attr): [string, string] => [attr.label.trim() || "attribute", attr.value]),
      ["arc", sheet.arc.map((beat) => beat.text).join(" · ")],
    ),
  };
}

export function codexRecord({ filename, text }: ReadFile): SearchRecord {
  const entry = parseCodexEntry(text);
  return {
    section: "worldbuilding",
    focusTarget: worldTarget({ tab: "codex", filename }),
    kind: "Codex",
    title: trimSpace(entry.title) || codexFileTitle(filename),
    fields: fields(["title", entry.title], ["pronunciation", entry.pronunciation], ["category", entry.category], ["text", entry.body]),
  };
}

function labels(items: readonly { label: string }[]): string {
  return items
    .map((item) => item.label)
    .filter((label) => label !== "")
    .join(", ");
}

function mapRecords(atlasText: string): SearchRecord[] {
  return parseAtlas(atlasText).maps.map((map) => ({
    section: "worldbuilding",
    focusTarget: worldTarget({ tab: "atlas" }),
    kind: "Map",
    title: map.name,
    fields: fields(["name", map.name], ["places", labels(map.pins)], ["territories", labels(map.regions)]),
  }));
}

/** A note's title: its first line that is not blank, trimmed, at most 60 characters. */
export function noteTitle(text: string): string {
  const line = text.split("\n").find((held) => trimSpace(held) !== "");
  return line === undefined ? "Empty note" : trimSpace(line).slice(0, 60);
}

function noteRecords(boardText: string): SearchRecord[] {
  return parseNoteBoard(boardText).notes.map((note) => ({
    section: "noteboard",
    focusTarget: note.id,
    kind: "Note",
    title: noteTitle(note.text),
    fields: fields(["text", note.text]),
  }));
}

export function indexRecords(parts: IndexParts): SearchRecord[] {
  const titles = new Map<string, string>();
  for (const info of parts.listed) titles.set(info.filename, info.title);
  return [
    ...parts.chapters,
    ...parts.scenes,
    ...outlineRecords(parseOutlines(parts.outline), titles),
    ...parts.characters,
    ...parts.codex,
    ...mapRecords(parts.atlas),
    ...noteRecords(parts.noteBoard),
  ];
}
