// Which marker lies under a point of the viewport. The markers are drawn on
// a canvas, so the boxes they were drawn in are kept and asked here.

import type { Point } from "./atlas-geometry";
import type { MarkerRef } from "./atlas-rules";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** What was drawn where, in viewport pixels, in drawing order. */
export interface DrawnMarkers {
  /** Territory outlines. */
  shapes: { marker: MarkerRef; points: Point[] }[];
  /** Territory labels, then pins. */
  boxes: { marker: MarkerRef; box: Box }[];
  /** Some pictures were left for a later frame, which draws the markers again. */
  unfinished: boolean;
}

export const NOTHING_DRAWN: DrawnMarkers = { shapes: [], boxes: [], unfinished: false };

function inBox({ left, top, width, height }: Box, { x, y }: Point): boolean {
  return x >= left && x <= left + width && y >= top && y <= top + height;
}

/** Even-odd rule, as the outline is filled. */
export function inPolygon(points: readonly Point[], { x, y }: Point): boolean {
  let inside = false;
  for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
    const a = points[i];
    const b = points[j];
    if (!a || !b) continue;
    if (a.y > y !== b.y > y && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

/**
 * The topmost marker at the point: pins and labels over outlines, the later
 * drawn over the earlier. Outlines count only when `shapes` is set (they are
 * clickable with the move tool alone).
 */
export function markerAt(drawn: DrawnMarkers, at: Point, shapes: boolean): MarkerRef | null {
  for (let i = drawn.boxes.length - 1; i >= 0; i--) {
    const hit = drawn.boxes[i];
    if (hit && inBox(hit.box, at)) return hit.marker;
  }
  if (!shapes) return null;
  for (let i = drawn.shapes.length - 1; i >= 0; i--) {
    const hit = drawn.shapes[i];
    if (hit && hit.points.length >= 3 && inPolygon(hit.points, at)) return hit.marker;
  }
  return null;
}
