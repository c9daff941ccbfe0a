// The outline board's rules apart from its components: which outline shows,
// the outlines list, plot arc membership, the lanes arcs are drawn in, and
// what a card shows for its document.

import type { ChapterInfo } from "../../bridge/records";
import { newId } from "../../model/ids";
import {
  listedDoc,
  reconcileOutlines,
  serializeOutlines,
  trashEntry,
  type Manuscript,
  type Outline,
  type OutlineArm,
  type OutlineNode,
  type PlotArc,
  type TagColor,
} from "../../model/outline";

/** The outline shown: the one with `id`, else the first. */
export function shownOutline(outlines: readonly Outline[], id: string): Outline | undefined {
  return outlines.find((outline) => outline.id === id) ?? outlines[0];
}

/**
 * The outlines as read, made true to the manuscript's documents; the very
 * outlines read when that changes nothing the file holds, so that a file is
 * written back only for a real change.
 */
export function settledOutlines(outlines: Outline[], manuscript: Manuscript): Outline[] {
  const settled = reconcileOutlines(outlines, manuscript);
  return serializeOutlines(settled) === serializeOutlines(outlines) ? outlines : settled;
}

export function replaceOutline(outlines: readonly Outline[], id: string, change: (outline: Outline) => Outline): Outline[] {
  return outlines.map((outline) => (outline.id === id ? change(outline) : outline));
}

/** The outline holding a node, if any. */
export function outlineOfNode(outlines: readonly Outline[], nodeId: string): Outline | undefined {
  return outlines.find((outline) => outline.nodes.some((node) => node.id === nodeId));
}

/** A new outline, named after the count it makes. */
export function addOutline(outlines: readonly Outline[], id: string = newId()): Outline[] {
  return [...outlines, { id, name: `Outline ${outlines.length + 1}`, nodes: [], groups: [] }];
}

export function outlineLabel(name: string): string {
  return name === "" ? "Untitled outline" : name;
}

/** A new arc, appended, ready to take members. */
export function newArc(id: string = newId()): PlotArc {
  return { id, label: "Plot arc", note: "", color: "green", members: [] };
}

/** The arc with the card added at the end of its members, or taken out. */
export function toggleMember(arc: PlotArc, nodeId: string): PlotArc {
  const members = arc.members.includes(nodeId)
    ? arc.members.filter((id) => id !== nodeId)
    : [...arc.members, nodeId];
  return { ...arc, members };
}

/** "Done grouping": the arc being assigned goes when it has no members. */
export function finishAssigning(groups: readonly PlotArc[], arcId: string): PlotArc[] {
  return groups.filter((arc) => arc.id !== arcId || arc.members.length > 0);
}

export interface ArcBox {
  top: number;
  height: number;
}

/** The span of an arc: from its topmost member card's top to its lowest one's bottom; null when none is drawn. */
export function arcSpan(memberBoxes: readonly ArcBox[]): ArcBox | null {
  if (memberBoxes.length === 0) return null;
  const top = Math.min(...memberBoxes.map((box) => box.top));
  const bottom = Math.max(...memberBoxes.map((box) => box.top + box.height));
  return { top, height: bottom - top };
}

/**
 * The lane of each arc, counted outward from the spine, so that arcs whose
 * spans overlap stand side by side. Arcs keep their order: each takes the
 * innermost lane free at its span.
 */
export function arcLanes(boxes: ReadonlyMap<string, ArcBox>): Map<string, number> {
  const lanes = new Map<string, number>();
  const laneEnds: number[] = [];
  const byTop = [...boxes].sort(([, a], [, b]) => a.top - b.top);
  for (const [id, box] of byTop) {
    let lane = laneEnds.findIndex((end) => end <= box.top);
    if (lane < 0) lane = laneEnds.length;
    laneEnds[lane] = box.top + box.height;
    lanes.set(id, lane);
  }
  return lanes;
}

/** Colours of tags and arcs by name. */
export const tagPalette: Readonly<
  Record<TagColor, { swatch: string; labelBackground: string; labelText: string; arcTitle: string; brace: string }>
> = {
  dark: { swatch: "#293121", labelBackground: "#293121", labelText: "var(--text)", arcTitle: "#6f7d57", brace: "#3a452e" },
  green: { swatch: "#5e6342", labelBackground: "#5e6342", labelText: "#15170f", arcTitle: "#8a9163", brace: "#5e6342" },
  orange: { swatch: "#b37b22", labelBackground: "#b37b22", labelText: "#16120a", arcTitle: "var(--accent)", brace: "var(--accent)" },
  "": { swatch: "transparent", labelBackground: "transparent", labelText: "var(--dim)", arcTitle: "var(--dim)", brace: "#5e6342" },
};

/** What a card or arm shows for its document. */
export interface DocView {
  state: "ok" | "trashed";
  title: string;
  wordCount: number;
  /** The trash entry's id, for restore; "" when none. */
  trashId: string;
}

export function docView(manuscript: Manuscript, { kind, file }: Pick<OutlineArm, "kind" | "file">, cardTitle = ""): DocView {
  const doc = listedDoc(manuscript, kind, file);
  if (doc) return { state: "ok", title: doc.title || cardTitle || file, wordCount: doc.wordCount, trashId: "" };
  const entry = trashEntry(manuscript, kind, file);
  return { state: "trashed", title: entry?.title || cardTitle || file, wordCount: 0, trashId: entry?.id ?? "" };
}

/**
 * The raw trash title of a card: a story point's title, or its note when the
 * title is empty; a scene or chapter card's document title as the card shows it.
 */
export function nodeTrashText(node: OutlineNode, manuscript: Manuscript): string {
  if (node.kind === "point") return node.title || node.note;
  return docView(manuscript, { kind: node.kind, file: node.file }, node.title).title;
}

export function arcTrashText(arc: PlotArc): string {
  return arc.label || arc.note;
}

/** The list with a saved document's entry replaced, or added when it is new. */
export function upsertDoc(docs: readonly ChapterInfo[], saved: ChapterInfo): ChapterInfo[] {
  return docs.some((doc) => doc.filename === saved.filename)
    ? docs.map((doc) => (doc.filename === saved.filename ? saved : doc))
    : [...docs, saved];
}
