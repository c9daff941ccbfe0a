// outline.json: the outlines, their cards and plot arcs.

import { insertOutlineItem, parseOutlinesFile, serializeOutlines, type Outline, type OutlineNode } from "../outline";
import { searchFields, type SearchRecord } from "../search-record";
import type { TrashPayload } from "../trash-payload";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ReadOutline(path: string): Promise<string>;
  WriteOutline(path: string, content: string): Promise<unknown>;
}

const cardKinds = { point: "Story point", scene: "Scene", chapter: "Chapter" } as const;

function cardRecord(node: OutlineNode, titles: ReadonlyMap<string, string>, prefix: string): SearchRecord {
  const listed = node.kind === "point" ? undefined : titles.get(node.file);
  return {
    section: "outline",
    focusTarget: node.id,
    kind: prefix + cardKinds[node.kind],
    title: listed || node.title || "Untitled",
    fields: searchFields(
      ...(node.kind === "point" ? [["title", node.title] as [string, string]] : []),
      ["note", node.note],
      ["tag", node.tagLabel],
    ),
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
      fields: searchFields(["label", arc.label], ["note", arc.note]),
    }));
    return [...cards, ...arcs];
  });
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
  search: {
    read: (api: Pick<Ops, "ReadOutline">, path: string) => api.ReadOutline(path),
    records: (text: string, titles: ReadonlyMap<string, string>) => outlineRecords(parseOutlinesFile(text).board, titles),
  },
});
