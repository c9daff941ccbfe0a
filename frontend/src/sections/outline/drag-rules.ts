// Where a card or arm dragged over the spine would land, apart from the
// components: the place under the pointer and the drop it makes on the shown
// outline's cards.

import type { DragSource, DropTarget, OutlineNode } from "../../model/outline";

/** The connector above a card, the card itself, or the end zone below the last card. */
export type DropKind = "slot" | "card" | "end";
/** What a card shows while a drag is over it. */
export type DropMark = "slot" | "card" | null;

/** Where the pointer is while dragging: a card's connector or the card, or the end zone (no card). */
export interface DropPlace {
  nodeId: string;
  place: DropKind;
}

export function samePlace(a: DropPlace | null, b: DropPlace): boolean {
  return a !== null && a.nodeId === b.nodeId && a.place === b.place;
}

/** The drop a place makes among `nodes`; null when its card is gone. */
export function dropTarget(nodes: readonly OutlineNode[], place: DropPlace): DropTarget | null {
  if (place.place === "end") return { type: "slot", index: nodes.length };
  const index = nodes.findIndex((node) => node.id === place.nodeId);
  return index < 0 ? null : { type: place.place, index };
}

/** The card a drag holds: the card dragged, or the one whose arm is dragged. */
export function draggedCard(nodes: readonly OutlineNode[], source: DragSource | null): string | null {
  if (source === null) return null;
  return source.type === "node" ? (nodes[source.index]?.id ?? null) : source.nodeId;
}

/** What card `nodeId` shows while the pointer is at `at`. */
export function dropMark(at: DropPlace | null, nodeId: string): DropMark {
  return at !== null && at.nodeId === nodeId && at.place !== "end" ? at.place : null;
}
