// characters/*.json: one sheet per character, with its attributes and arc.

import { insertCharacterItem, parseCharacterFile, serializeCharacter, type CharacterRecord } from "../character";
import type { TrashPayload } from "../trash-payload";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface SheetOps {
  ReadCharacter(path: string, filename: string): Promise<string>;
  WriteCharacter(path: string, filename: string, content: string): Promise<unknown>;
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
});
