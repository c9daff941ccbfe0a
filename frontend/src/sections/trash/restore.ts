// Putting a board item that came back from the trash into its board file.
// The item goes back as it was stored, at its old place clamped to its list,
// with new ids where its own are taken by now; nothing else of the board
// changes.

import type { Api } from "../../bridge/api";
import type { ManuscriptPart } from "../../bridge/records";
import { isObject, readString, wholeBoard, type JsonObject } from "../../model/board-file";
import { insertAtlasItem, parseAtlasFile, serializeAtlas } from "../../model/atlas";
import { insertCharacterItem, parseCharacterFile, serializeCharacter } from "../../model/character";
import { insertNoteBoardItem, parseNoteBoardFile, serializeNoteBoard } from "../../model/note-board";
import { insertOutlineItem, parseOutlinesFile, serializeOutlines } from "../../model/outline";
import { damagedItem, insertAt, type ItemKind, type TrashPayload } from "../../model/trash-records";
import { newId } from "../../model/ids";
import { atlasIds, characterIds, noteBoardIds, outlineIds, partIds, withFreeIds, type MakeId } from "./fresh-ids";

export type RestoreApi = Pick<
  Api,
  | "ReadOutline"
  | "WriteOutline"
  | "ReadNoteBoard"
  | "WriteNoteBoard"
  | "ReadAtlas"
  | "WriteAtlas"
  | "ReadCharacter"
  | "WriteCharacter"
  | "ListParts"
  | "SetParts"
>;

/** The stored payload; throws when it is not one. */
export function parsePayload(content: string): TrashPayload {
  let value: unknown;
  try {
    value = JSON.parse(content);
  } catch {
    throw damagedItem();
  }
  if (!isObject(value)) throw damagedItem();
  const index = value["index"];
  return {
    parent: readString(value, "parent"),
    index: typeof index === "number" && Number.isFinite(index) ? index : 0,
    item: value["item"],
  };
}

function readPart(item: unknown): ManuscriptPart {
  if (!isObject(item)) throw damagedItem();
  const from: JsonObject = item;
  const id = readString(from, "id");
  if (id === "") throw damagedItem();
  return { id, label: readString(from, "label"), before: readString(from, "before") };
}

export async function restoreIntoBoard(
  api: RestoreApi,
  projectPath: string,
  kind: ItemKind,
  content: string,
  makeId: MakeId = newId,
): Promise<void> {
  const payload = parsePayload(content);
  const { parent, index } = payload;
  switch (kind) {
    case "outline-node":
    case "outline-group":
    case "outline": {
      const outlines = wholeBoard(parseOutlinesFile(await api.ReadOutline(projectPath)));
      const item = withFreeIds(kind, payload.item, outlineIds(outlines, makeId));
      await api.WriteOutline(projectPath, serializeOutlines(insertOutlineItem(outlines, kind, parent, index, item)));
      return;
    }
    case "note":
    case "thread": {
      const board = wholeBoard(parseNoteBoardFile(await api.ReadNoteBoard(projectPath)));
      const item = withFreeIds(kind, payload.item, noteBoardIds(board, makeId));
      await api.WriteNoteBoard(projectPath, serializeNoteBoard(insertNoteBoardItem(board, kind, { ...payload, item })));
      return;
    }
    case "map":
    case "pin":
    case "region": {
      const atlas = wholeBoard(parseAtlasFile(await api.ReadAtlas(projectPath)));
      const item = withFreeIds(kind, payload.item, atlasIds(atlas, makeId));
      const restored = insertAtlasItem(atlas, kind, { ...payload, item });
      if (!restored.ok) throw new Error(restored.error);
      await api.WriteAtlas(projectPath, serializeAtlas(restored.atlas));
      return;
    }
    case "char-attr":
    case "char-arc": {
      let text: string;
      try {
        text = await api.ReadCharacter(projectPath, parent);
      } catch {
        throw new Error("The character sheet this belonged to is gone.");
      }
      const sheet = wholeBoard(parseCharacterFile(text));
      const record = insertCharacterItem(sheet, kind, index, withFreeIds(kind, payload.item, characterIds(sheet, makeId)));
      await api.WriteCharacter(projectPath, parent, serializeCharacter(record));
      return;
    }
    case "part": {
      const parts = await api.ListParts(projectPath);
      const part = readPart(withFreeIds(kind, payload.item, partIds(parts, makeId)));
      await api.SetParts(projectPath, insertAt(parts, index, part));
      return;
    }
  }
}
