// worldbuilding/codex/*.json: one file per codex entry. Entries go to the
// trash whole, as documents, so no item of theirs goes back on its own.

import { codexFileTitle, parseCodexEntryFile, serializeCodexEntry } from "../codex-entry";
import { trimSpace } from "../document";
import { searchFields, type SearchRecord } from "../search-record";
import { worldTarget } from "../sections";
import { boardKind, type ReadFile } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ListCodexEntries(path: string): Promise<string[]>;
  ReadCodexEntry(path: string, filename: string): Promise<string>;
}

export function codexRecord({ filename, text }: ReadFile): SearchRecord {
  const entry = parseCodexEntryFile(text).board;
  return {
    section: "worldbuilding",
    focusTarget: worldTarget({ tab: "codex", filename }),
    kind: "Codex",
    title: trimSpace(entry.title) || codexFileTitle(filename),
    fields: searchFields(["title", entry.title], ["pronunciation", entry.pronunciation], ["category", entry.category], ["text", entry.body]),
  };
}

export const codexKind = boardKind({
  entry: boardKindEntry("codex"),
  parse: parseCodexEntryFile,
  serialize: serializeCodexEntry,
  documentGlyph: "❡",
  search: {
    list: (api: Ops, path: string) => api.ListCodexEntries(path),
    read: (api: Ops, path: string, filename: string) => api.ReadCodexEntry(path, filename),
    record: codexRecord,
  },
});
