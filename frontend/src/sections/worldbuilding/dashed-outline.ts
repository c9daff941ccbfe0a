// A wide dashed outline drawn as strands one screen pixel wide, laid side by
// side. A line that thin is drawn straight along its length, while a wider
// one has each of its dashes filled as a shape, which costs several times as
// much when a map shows a hundred territories.

import type { Point } from "./atlas-geometry";

/**
 * Where the strands of an outline `width` viewport pixels wide run, across it
 * from its middle: a screen pixel apart, so that together they fill its width.
 */
export function strandOffsets(width: number, scale: number): number[] {
  const count = Math.max(1, Math.round(width * scale));
  return Array.from({ length: count }, (_, i) => (i - (count - 1) / 2) / scale);
}

interface Side {
  from: Point;
  to: Point;
  /** Unit vectors along the side and across it. */
  along: Point;
  across: Point;
  /** How long the join after the side is on a strand a pixel out from the middle. */
  turn: number;
}

function sidesOf(points: readonly Point[]): Side[] {
  const sides: Omit<Side, "turn">[] = [];
  points.forEach((from, i) => {
    const to = points[(i + 1) % points.length] ?? from;
    const length = Math.hypot(to.x - from.x, to.y - from.y);
    if (length === 0) return;
    const along = { x: (to.x - from.x) / length, y: (to.y - from.y) / length };
    sides.push({ from, to, along, across: { x: -along.y, y: along.x } });
  });
  return sides.map((side, i) => {
    const next = sides[(i + 1) % sides.length] ?? side;
    return { ...side, turn: Math.hypot(side.across.x - next.across.x, side.across.y - next.across.y) };
  });
}

/**
 * The strands of a closed outline at the offsets: each side moved across
 * itself and joined to the next. The dashes run by length, so at each corner
 * every strand is made as long as the outermost by a step back along itself,
 * and the strands' dashes stay side by side.
 */
export function strands(points: readonly Point[], offsets: readonly number[]): Point[][] {
  const sides = sidesOf(points);
  const widest = Math.max(0, ...offsets.map(Math.abs));
  return offsets.map((offset) => {
    const extra = widest - Math.abs(offset);
    return sides.flatMap(({ from, to, along, across, turn }) => {
      const start = { x: from.x + across.x * offset, y: from.y + across.y * offset };
      const end = { x: to.x + across.x * offset, y: to.y + across.y * offset };
      const back = (extra * turn) / 2;
      return back > 0 ? [start, end, { x: end.x - along.x * back, y: end.y - along.y * back }, end] : [start, end];
    });
  });
}

/** Strokes a closed outline as strands at the offsets, in the context's stroke style and dashes. */
export function strokeOutline(draw: CanvasRenderingContext2D, points: readonly Point[], offsets: readonly number[], scale: number) {
  draw.beginPath();
  for (const strand of strands(points, offsets)) {
    strand.forEach(({ x, y }, i) => (i === 0 ? draw.moveTo(x, y) : draw.lineTo(x, y)));
    draw.closePath();
  }
  draw.lineWidth = 1 / scale;
  draw.stroke();
}
