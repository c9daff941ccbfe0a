// characters/*.json: one sheet per character, with its attributes and arc.

import {
  characterName,
  insertCharacterItem,
  parseCharacterFile,
  serializeCharacter,
  type CharacterRecord,
} from "../character";
import { searchFields, type SearchRecord } from "../search-record";
import type { TrashPayload } from "../trash-payload";
import { boardKind, type ReadFile } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ListCharacters(path: string): Promise<string[]>;
  ReadCharacter(path: string, filename: string): Promise<string>;
  WriteCharacter(path: string, filename: string, content: string): Promise<unknown>;
}
type SheetOps = Pick<Ops, "ReadCharacter" | "WriteCharacter">;
type ListOps = Pick<Ops, "ListCharacters" | "ReadCharacter">;

export function characterRecord({ filename, text }: ReadFile): SearchRecord {
  const sheet = parseCharacterFile(text).board;
  return {
    section: "characters",
    focusTarget: filename,
    kind: "Character",
    title: characterName(sheet.name, filename),
    fields: searchFields(
      ["name", sheet.name],
      ["pronunciation", sheet.pronunciation],
      ["role", sheet.role],
      ["bio", sheet.bio],
      ...sheet.attrs.map((attr): [string, string] => [attr.label.trim() || "attribute", attr.value]),
      ["arc", sheet.arc.map((beat) => beat.text).join(" · ")],
    ),
  };
}

async function loadSheet(api: SheetOps, path: string, filename: string) {
  let text: string;
  try {
    text = await api.ReadCharacter(path, filename);
  } catch {
    throw new Error("The character sheet this belonged to is gone.");
  }
  return parseCharacterFile(text);
}

const insert =
  (kind: "char-attr" | "char-arc") =>
  (sheet: CharacterRecord, { index, item }: TrashPayload) =>
    insertCharacterItem(sheet, kind, index, item);

export const characterKind = boardKind({
  entry: boardKindEntry("character"),
  parse: parseCharacterFile,
  serialize: serializeCharacter,
  documentGlyph: "☻",
  trash: {
    // A trashed item names its sheet's file as its parent.
    load: loadSheet,
    save: (api: SheetOps, path: string, filename: string, sheet: CharacterRecord) =>
      api.WriteCharacter(path, filename, serializeCharacter(sheet)),
    fileShape: (sheet) => sheet,
    items: {
      "char-attr": { label: "attribute", glyph: "▤", insert: insert("char-attr") },
      "char-arc": { label: "arc beat", glyph: "↗", insert: insert("char-arc") },
    },
  },
  search: {
    list: (api: ListOps, path: string) => api.ListCharacters(path),
    read: (api: ListOps, path: string, filename: string) => api.ReadCharacter(path, filename),
    record: characterRecord,
  },
});
