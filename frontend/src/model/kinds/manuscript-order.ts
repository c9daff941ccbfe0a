// manuscript/order.json, as far as the interface touches it: the part
// dividers, which the backend reads and writes for us.

import type { ManuscriptPart } from "../../bridge/records";
import { isObject, readString, type JsonObject } from "../board-file";
import { damagedItem, insertAt, type TrashPayload } from "../trash-payload";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ListParts(path: string): Promise<ManuscriptPart[]>;
  SetParts(path: string, parts: ManuscriptPart[]): Promise<unknown>;
}

function readPart(item: unknown): ManuscriptPart {
  if (!isObject(item)) throw damagedItem();
  const from: JsonObject = item;
  const id = readString(from, "id");
  if (id === "") throw damagedItem();
  return { id, label: readString(from, "label"), before: readString(from, "before") };
}

export const manuscriptOrderKind = boardKind({
  entry: boardKindEntry("manuscript-order"),
  trash: {
    load: async (api: Ops, path: string) => ({ board: await api.ListParts(path), partial: false }),
    save: (api: Ops, path: string, _parent: string, parts: ManuscriptPart[]) => api.SetParts(path, parts),
    fileShape: (parts) => ({ parts }),
    items: {
      part: {
        label: "part divider",
        glyph: "¶",
        insert: (parts: ManuscriptPart[], { index, item }: TrashPayload) => insertAt(parts, index, readPart(item)),
      },
    },
  },
});
