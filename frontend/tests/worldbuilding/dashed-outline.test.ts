import { describe, expect, it } from "vitest";
import type { Point } from "../../src/sections/worldbuilding/atlas-geometry";
import { strandOffsets, strands } from "../../src/sections/worldbuilding/dashed-outline";

describe("strand offsets", () => {
  it.each([
    { width: 2, scale: 1, offsets: [-0.5, 0.5] },
    { width: 3, scale: 1, offsets: [-1, 0, 1] },
    { width: 2, scale: 2, offsets: [-0.75, -0.25, 0.25, 0.75] },
    { width: 2, scale: 1.5, offsets: [-0.6667, 0, 0.6667] },
    { width: 0.5, scale: 1, offsets: [0] },
  ])("$width wide at scale $scale", ({ width, scale, offsets }) => {
    const found = strandOffsets(width, scale);
    expect(found).toHaveLength(offsets.length);
    found.forEach((offset, i) => expect(offset).toBeCloseTo(offsets[i]!, 3));
  });
});

describe("strands", () => {
  const length = (path: Point[]) =>
    path.reduce((sum, point, i) => {
      const next = path[(i + 1) % path.length]!;
      return sum + Math.hypot(next.x - point.x, next.y - point.y);
    }, 0);
  const square: Point[] = [
    { x: 0, y: 0 },
    { x: 10, y: 0 },
    { x: 10, y: 10 },
    { x: 0, y: 10 },
  ];
  const triangle: Point[] = [
    { x: 0, y: 0 },
    { x: 30, y: 5 },
    { x: 12, y: 40 },
  ];
  const repeated: Point[] = [square[0]!, square[1]!, square[1]!, square[2]!, square[3]!];

  it.each([
    { name: "square", points: square },
    { name: "triangle", points: triangle },
    { name: "square with a point twice", points: repeated },
  ])("every strand of a $name is as long as the outermost", ({ points }) => {
    const lengths = strands(points, strandOffsets(3, 1)).map(length);
    for (const found of lengths) expect(found).toBeCloseTo(lengths[0]!, 6);
  });

  it("moves each side across itself, the outermost without steps back", () => {
    const corners = [[0, 1], [10, 1], [9, 0], [9, 10], [10, 9], [0, 9], [1, 10], [1, 0]];
    expect(strands(square, [1, 0.5])[0]).toEqual(corners.map(([x, y]) => ({ x, y })));
  });
});
