// A wide dashed outline drawn as strands one screen pixel wide, laid side by
// side half a pixel apart. A line that thin is drawn straight along its
// length, while a wider one has each of its dashes filled as a shape, which
// costs several times as much when a map shows a hundred territories.

import type { Point } from "./atlas-geometry";

/** Where the strands of an outline `width` viewport pixels wide run, across it from its middle. */
export function strandOffsets(width: number, scale: number): number[] {
  const count = Math.max(1, Math.round(2 * width * scale) - 1);
  return Array.from({ length: count }, (_, i) => (i - (count - 1) / 2) / (2 * scale));
}

interface Side {
  from: Point;
  to: Point;
  /** Unit vectors along the side and across it. */
  along: Point;
  across: Point;
}

function sidesOf(points: readonly Point[]): Side[] {
  const sides: Side[] = [];
  points.forEach((from, i) => {
    const to = points[(i + 1) % points.length] ?? from;
    const length = Math.hypot(to.x - from.x, to.y - from.y);
    if (length === 0) return;
    const along = { x: (to.x - from.x) / length, y: (to.y - from.y) / length };
    sides.push({ from, to, along, across: { x: -along.y, y: along.x } });
  });
  return sides;
}

/**
 * One strand of a closed outline: each side moved `offset` across itself and
 * joined to the next. The dashes run by length, so every strand is made as
 * long as the outermost one (`widest` from the middle) at each corner, by a
 * step back along itself, and the strands' dashes stay side by side.
 */
export function strand(points: readonly Point[], offset: number, widest: number): Point[] {
  const sides = sidesOf(points);
  const moved = (at: Point, across: Point) => ({ x: at.x + across.x * offset, y: at.y + across.y * offset });
  return sides.flatMap((side, i) => {
    const next = sides[(i + 1) % sides.length] ?? side;
    const end = moved(side.to, side.across);
    const turn = Math.hypot(side.across.x - next.across.x, side.across.y - next.across.y);
    const back = ((widest - Math.abs(offset)) * turn) / 2;
    const path = [moved(side.from, side.across), end];
    if (back > 0) path.push({ x: end.x - side.along.x * back, y: end.y - side.along.y * back }, end);
    return path;
  });
}

/** Strokes a closed outline as strands at the offsets, in the context's stroke style and dashes. */
export function strokeOutline(draw: CanvasRenderingContext2D, points: readonly Point[], offsets: readonly number[], scale: number) {
  const widest = Math.abs(offsets[0] ?? 0);
  draw.beginPath();
  for (const offset of offsets) {
    strand(points, offset, widest).forEach(({ x, y }, i) => (i === 0 ? draw.moveTo(x, y) : draw.lineTo(x, y)));
    draw.closePath();
  }
  draw.lineWidth = 1 / scale;
  draw.stroke();
}
