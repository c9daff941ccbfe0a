// A long spine draws only the cards near the visible part of the board, and
// the cards the writer holds (the one with focus and its neighbours, the one
// dragged, the one a jump aims at). The rest stand as room of their measured,
// or else estimated, height; plot arcs are placed from the same figures, so a
// brace spans member cards that are not drawn.

import type { NodeKind, OutlineNode, PlotArc } from "../../model/outline";
import { type ArcBox, arcSpan } from "./rules";

/** Until a card of its kind has been measured. */
export const ESTIMATED_CARD_PX = 90;

/** The heights of the cards: measured, else the smallest measured of the same kind, else the estimate. */
export function cardHeights(
  nodes: readonly OutlineNode[],
  measured: ReadonlyMap<string, number>,
  smallestOfKind: ReadonlyMap<NodeKind, number>,
): number[] {
  return nodes.map((node) => measured.get(node.id) ?? smallestOfKind.get(node.kind) ?? ESTIMATED_CARD_PX);
}

/** The top of every item (the connector above a card, none above the first, and the card), then the spine's height. */
export function itemTops(heights: readonly number[], connector: number): number[] {
  const tops = [0];
  heights.forEach((height, index) => tops.push(tops[index]! + (index > 0 ? connector : 0) + height));
  return tops;
}

/** The box of card `index` itself, below its connector. */
export function cardSpan(tops: readonly number[], index: number, connector: number): ArcBox {
  const above = index > 0 ? connector : 0;
  const top = tops[index]! + above;
  return { top, height: tops[index + 1]! - top };
}

export interface ItemRange {
  first: number;
  last: number;
}

/** The items that meet the band from `from` to `to`, or null when none does. */
export function itemsMeeting(tops: readonly number[], from: number, to: number): ItemRange | null {
  const count = tops.length - 1;
  // The first item whose bottom is below `from`, and the first whose top is at or below `to`.
  const first = firstIndex(count, (index) => tops[index + 1]! > from);
  const end = firstIndex(count, (index) => tops[index]! >= to);
  return first < end ? { first, last: end - 1 } : null;
}

function firstIndex(count: number, reached: (index: number) => boolean): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (reached(middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}

/**
 * The cards kept drawn wherever they are: the named ones, and the one with
 * focus with its neighbours, which Tab and Shift+Tab reach next.
 */
export function heldItems(nodes: readonly OutlineNode[], focused: string | null, named: readonly (string | null)[]): number[] {
  const indexOf = (id: string | null) => (id === null ? -1 : nodes.findIndex((node) => node.id === id));
  const held = named.map(indexOf);
  const at = indexOf(focused);
  if (at >= 0) held.push(at - 1, at, at + 1);
  return held;
}

/** The items to draw, in order: those of the range and the held ones that exist. */
export function drawnItems(count: number, range: ItemRange | null, held: Iterable<number>): number[] {
  const drawn = new Set<number>();
  if (range) for (let index = range.first; index <= range.last; index++) drawn.add(index);
  for (const index of held) if (Number.isInteger(index) && index >= 0 && index < count) drawn.add(index);
  return [...drawn].sort((a, b) => a - b);
}

/** The spine top to bottom: drawn items, and the room of the items `from` on that are not drawn. */
export type SpineRun = { item: number } | { room: number; from: number };

export function spineRuns(tops: readonly number[], drawn: readonly number[]): SpineRun[] {
  const count = tops.length - 1;
  const runs: SpineRun[] = [];
  let next = 0;
  for (const index of [...drawn, count]) {
    if (index > next) runs.push({ room: tops[index]! - tops[next]!, from: next });
    if (index < count) runs.push({ item: index });
    next = index + 1;
  }
  return runs;
}

/** Each arc's span over its member cards, drawn or not; arcs without a member in the spine have none. */
export function arcBoxes(
  arcs: readonly PlotArc[],
  nodes: readonly OutlineNode[],
  tops: readonly number[],
  connector: number,
): Map<string, ArcBox> {
  const indexOf = new Map(nodes.map((node, index) => [node.id, index]));
  const boxes = new Map<string, ArcBox>();
  for (const arc of arcs) {
    const members = arc.members.flatMap((id) => {
      const index = indexOf.get(id);
      return index === undefined ? [] : [cardSpan(tops, index, connector)];
    });
    const span = arcSpan(members);
    if (span) boxes.set(arc.id, span);
  }
  return boxes;
}

/** Whether two boxes overlap. */
export function meets(a: ArcBox, b: ArcBox): boolean {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

/** The arcs whose boxes meet the drawn band, in their order; none without a band. */
export function arcsInBand(boxes: ReadonlyMap<string, ArcBox>, band: ArcBox | null): Map<string, ArcBox> {
  return new Map([...boxes].filter(([, box]) => band !== null && meets(box, band)));
}
