// outline.json: the outlines, their cards and plot arcs.

import { insertOutlineItem, parseOutlinesFile, serializeOutlines, type Outline } from "../outline";
import type { TrashPayload } from "../trash-payload";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ReadOutline(path: string): Promise<string>;
  WriteOutline(path: string, content: string): Promise<unknown>;
}

const insert =
  (kind: "outline-node" | "outline-group" | "outline") =>
  (outlines: Outline[], { parent, index, item }: TrashPayload) =>
    insertOutlineItem(outlines, kind, parent, index, item);

export const outlineKind = boardKind({
  entry: boardKindEntry("outline"),
  parse: parseOutlinesFile,
  serialize: serializeOutlines,
  trash: {
    load: async (api: Ops, path: string) => parseOutlinesFile(await api.ReadOutline(path)),
    save: (api: Ops, path: string, _parent: string, outlines: Outline[]) => api.WriteOutline(path, serializeOutlines(outlines)),
    fileShape: (outlines) => ({ outlines }),
    items: {
      "outline-node": { label: "story point", glyph: "•", insert: insert("outline-node") },
      "outline-group": { label: "plot arc", glyph: "}", insert: insert("outline-group") },
      outline: { label: "outline", glyph: "⌇", insert: insert("outline") },
    },
  },
});
