// Putting a board item that came back from the trash into its board file.
// The item goes back as it was stored, at its old place clamped to its list,
// with new ids where its own are taken by now; nothing else of the board
// changes. Its kind's descriptor knows the board and how the item goes in.

import { isObject, readString, wholeBoard } from "../../model/board-file";
import { itemHome, type ItemKind, type RestoreOps } from "../../model/kinds";
import { takenIds, withFreeIds, type MakeId } from "../../model/kinds/fresh-ids";
import { newId } from "../../model/ids";
import { damagedItem, type TrashPayload } from "../../model/trash-payload";

export type RestoreApi = RestoreOps;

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

export async function restoreIntoBoard(
  api: RestoreApi,
  projectPath: string,
  kind: ItemKind,
  content: string,
  makeId: MakeId = newId,
): Promise<void> {
  const payload = parsePayload(content);
  const { entry, trash, item: trashed } = itemHome(kind);
  const board = wholeBoard(await trash.load(api, projectPath, payload.parent));
  const taken = takenIds(entry, trash.fileShape(board), makeId);
  const item = withFreeIds(entry, kind, payload.item, taken, trashed.freeIds);
  await trash.save(api, projectPath, payload.parent, trashed.insert(board, { ...payload, item }));
}
