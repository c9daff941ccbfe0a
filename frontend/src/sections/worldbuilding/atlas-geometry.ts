// Where the atlas image sits in its viewport: drawn from its top-left corner
// at the offset, scaled by the zoom. Markers are stored as fractions of the
// image's natural size.

import type { MapPoint } from "../../model/atlas";

export const MIN_ZOOM = 0.02;
export const MAX_ZOOM = 20;
const WHEEL_ZOOM_RATE = 0.0015;
export const ZOOM_STEP = 1.2;
const FIT_MARGIN = 24;
const DRAG_THRESHOLD = 3;
export const SMALLEST_TERRITORY = 3;

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The zoom and the image's top-left corner in viewport pixels. */
export interface MapView {
  zoom: number;
  x: number;
  y: number;
}

export const START_VIEW: MapView = { zoom: 1, x: 0, y: 0 };

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The map point under a point of the viewport (relative to its top-left corner). */
export function mapPointAt(at: Point, view: MapView, image: Size): MapPoint {
  return {
    x: clamp((at.x - view.x) / view.zoom / image.width, 0, 1),
    y: clamp((at.y - view.y) / view.zoom / image.height, 0, 1),
  };
}

/** The whole image in the viewport with a margin on every side, centred; no upper zoom limit. */
export function fitView(viewport: Size, image: Size): MapView {
  const margin = 2 * FIT_MARGIN;
  const zoom = Math.max(MIN_ZOOM, Math.min((viewport.width - margin) / image.width, (viewport.height - margin) / image.height));
  return {
    zoom,
    x: (viewport.width - image.width * zoom) / 2,
    y: (viewport.height - image.height * zoom) / 2,
  };
}

/** Zoomed by `factor` within the range, keeping the image point under `about` where it is. */
export function zoomAbout(view: MapView, factor: number, about: Point): MapView {
  const zoom = clamp(view.zoom * factor, MIN_ZOOM, MAX_ZOOM);
  const scale = zoom / view.zoom;
  return { zoom, x: about.x - (about.x - view.x) * scale, y: about.y - (about.y - view.y) * scale };
}

export function wheelZoom(view: MapView, deltaY: number, about: Point): MapView {
  return zoomAbout(view, Math.exp(-WHEEL_ZOOM_RATE * deltaY), about);
}

/** A press becomes a pan once the pointer has travelled more than the threshold. */
export function isPan(dx: number, dy: number): boolean {
  return Math.abs(dx) + Math.abs(dy) > DRAG_THRESHOLD;
}

/**
 * The part of a closed outline inside a rectangle (the polygon cut by each
 * of its sides in turn). A dashed outline is drawn dash by dash along its
 * whole length, so at a high zoom the parts off screen would cost the most.
 */
export function clipPolygon(points: readonly Point[], box: { left: number; top: number; right: number; bottom: number }): Point[] {
  const sides: { inside: (p: Point) => boolean; cross: (a: Point, b: Point) => Point }[] = [
    { inside: (p) => p.x >= box.left, cross: (a, b) => atX(a, b, box.left) },
    { inside: (p) => p.x <= box.right, cross: (a, b) => atX(a, b, box.right) },
    { inside: (p) => p.y >= box.top, cross: (a, b) => atY(a, b, box.top) },
    { inside: (p) => p.y <= box.bottom, cross: (a, b) => atY(a, b, box.bottom) },
  ];
  if (points.every((point) => sides.every(({ inside }) => inside(point)))) return [...points];
  let kept: Point[] = [...points];
  for (const { inside, cross } of sides) {
    const input = kept;
    kept = [];
    input.forEach((point, i) => {
      const before = input[(i + input.length - 1) % input.length] ?? point;
      if (inside(point)) {
        if (!inside(before)) kept.push(cross(before, point));
        kept.push(point);
      } else if (inside(before)) {
        kept.push(cross(before, point));
      }
    });
  }
  return kept;
}

function atX(a: Point, b: Point, x: number): Point {
  return { x, y: a.y + ((b.y - a.y) * (x - a.x)) / (b.x - a.x) };
}

function atY(a: Point, b: Point, y: number): Point {
  return { x: a.x + ((b.x - a.x) * (y - a.y)) / (b.y - a.y), y };
}
