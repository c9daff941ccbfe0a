// Pins found by place. A map may hold thousands of pins: a frame draws only
// those near the viewport instead of going through every one.

import type { MapPoint } from "../../model/atlas";
import type { Box } from "./marker-hits";

/** Points of the image (fractions of its size) filed under the cells of a grid over it. */
export class PointGrid {
  private readonly side: number;
  /** The points of each cell, row by row, ascending. */
  private readonly cells: number[][];

  constructor(private readonly points: readonly MapPoint[]) {
    // About four points a cell.
    this.side = Math.min(256, Math.max(1, Math.round(Math.sqrt(points.length / 4))));
    this.cells = Array.from({ length: this.side * this.side }, () => []);
    points.forEach(({ x, y }, index) => this.cells[this.cellOf(y) * this.side + this.cellOf(x)]?.push(index));
  }

  /** Every point inside the box (in fractions of the image), and some near it, ascending. */
  near({ left, top, width, height }: Box): number[] {
    const [fromColumn, toColumn] = [this.cellOf(left), this.cellOf(left + width)];
    const [fromRow, toRow] = [this.cellOf(top), this.cellOf(top + height)];
    const last = this.side - 1;
    if (fromColumn === 0 && fromRow === 0 && toColumn === last && toRow === last) {
      return Array.from(this.points, (_, index) => index);
    }
    const found: number[] = [];
    for (let row = fromRow; row <= toRow; row++) {
      for (let column = fromColumn; column <= toColumn; column++) {
        for (const index of this.cells[row * this.side + column] ?? []) found.push(index);
      }
    }
    return found.sort((a, b) => a - b);
  }

  /** The column or row of a fraction, kept on the grid. */
  private cellOf(fraction: number): number {
    return Math.min(this.side - 1, Math.max(0, Math.floor(fraction * this.side) || 0));
  }
}
