import { describe, expect, it } from "vitest";
import type { MapPoint } from "../../src/model/atlas";
import { PointGrid } from "../../src/sections/worldbuilding/marker-grid";
import type { Box } from "../../src/sections/worldbuilding/marker-hits";

// A fixed sequence, so that every run sees the same points.
function seeded(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const inside = ({ x, y }: MapPoint, { left, top, width, height }: Box) =>
  x >= left && x <= left + width && y >= top && y <= top + height;

describe("PointGrid", () => {
  const random = seeded(11);
  const points: MapPoint[] = Array.from({ length: 5000 }, () => ({ x: random(), y: random() }));
  points.push({ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 1, y: 0 });
  const grid = new PointGrid(points);

  it.each([
    { name: "a small box", box: { left: 0.4, top: 0.4, width: 0.05, height: 0.02 } },
    { name: "a box across the middle", box: { left: 0, top: 0.5, width: 1, height: 0.001 } },
    { name: "a corner box reaching past the image", box: { left: 0.9, top: -0.5, width: 2, height: 0.6 } },
    { name: "a point", box: { left: 1, top: 1, width: 0, height: 0 } },
    { name: "the whole image and more", box: { left: -1, top: -1, width: 3, height: 3 } },
    { name: "a box off the image", box: { left: 2, top: 2, width: 1, height: 1 } },
  ])("$name: every point inside, once, ascending", ({ box }) => {
    const near = grid.near(box);
    const wanted = points.flatMap((point, index) => (inside(point, box) ? [index] : []));
    expect(near.filter((index) => wanted.includes(index))).toEqual(wanted);
    expect(near).toEqual([...new Set(near)].sort((a, b) => a - b));
  });

  it("looks at the cells near a small box, not at every point", () => {
    expect(grid.near({ left: 0.5, top: 0.5, width: 0.01, height: 0.01 }).length).toBeLessThan(100);
  });

  it.each([
    { name: "no points", points: [], box: { left: 0, top: 0, width: 1, height: 1 }, near: [] },
    { name: "one point", points: [{ x: 0.5, y: 0.5 }], box: { left: 0.9, top: 0.9, width: 0, height: 0 }, near: [0] },
    { name: "points on one spot", points: [{ x: 0.3, y: 0.3 }, { x: 0.3, y: 0.3 }], box: { left: 0.3, top: 0.3, width: 0, height: 0 }, near: [0, 1] },
  ])("$name", ({ points: few, box, near }) => {
    expect(new PointGrid(few).near(box)).toEqual(near);
  });
});
