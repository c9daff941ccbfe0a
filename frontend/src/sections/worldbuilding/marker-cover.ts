// Which pins of a pile can be seen. A pin's picture is nearly opaque, so one
// lying wholly under two later pins shows through by a few hundredths at
// most; where thousands of pins crowd a map it is left out, and its picture
// is never made.

import type { Box } from "./marker-hits";

/** The side of a cell of the coverage grid, in viewport pixels. */
const CELL = 4;
/** How many pictures a place must lie under before what is below counts as hidden. */
const DEPTH = 2;

/** The cells of a box: those it touches, or with `inside` only those wholly within it. */
function cellRange(from: number, to: number, inside: boolean): [number, number] {
  return inside ? [Math.ceil(from / CELL), Math.floor(to / CELL) - 1] : [Math.floor(from / CELL), Math.ceil(to / CELL) - 1];
}

/**
 * For pictures drawn in order, later on top, whether each can be seen: not
 * when every cell it touches lies under the solid middle of `DEPTH` later
 * pictures. A pin's picture is solid between its rounded ends.
 */
export function seenBoxes(boxes: readonly Box[]): boolean[] {
  let [left, top, right, bottom] = [0, 0, 0, 0];
  for (const box of boxes) {
    left = Math.min(left, box.left);
    top = Math.min(top, box.top);
    right = Math.max(right, box.left + box.width);
    bottom = Math.max(bottom, box.top + box.height);
  }
  const columns = Math.ceil((right - left) / CELL) + 1;
  const rows = Math.ceil((bottom - top) / CELL) + 1;
  const cover = new Uint8Array(columns * rows);
  const seen = boxes.map(() => false);
  const each = (box: Box, inset: number, inside: boolean, visit: (cell: number) => boolean) => {
    const [fromColumn, toColumn] = cellRange(box.left - left + inset, box.left - left + box.width - inset, inside);
    const [fromRow, toRow] = cellRange(box.top - top + (inside ? 1 : 0), box.top - top + box.height - (inside ? 1 : 0), inside);
    for (let row = fromRow; row <= toRow; row++) {
      for (let column = fromColumn; column <= toColumn; column++) {
        if (!visit(row * columns + column)) return false;
      }
    }
    return true;
  };
  for (let at = boxes.length - 1; at >= 0; at--) {
    const box = boxes[at];
    if (!box || each(box, 0, false, (cell) => (cover[cell] ?? 0) >= DEPTH)) continue;
    seen[at] = true;
    each(box, box.height / 2, true, (cell) => {
      cover[cell] = Math.min(DEPTH, (cover[cell] ?? 0) + 1);
      return true;
    });
  }
  return seen;
}
