import { describe, expect, it } from "vitest";
import {
  clipPolygon,
  fitView,
  isPan,
  mapPointAt,
  wheelZoom,
  zoomAbout,
  type MapView,
} from "../../src/sections/worldbuilding/atlas-geometry";

const image = { width: 400, height: 200 };

describe("map point of a viewport point", () => {
  const view: MapView = { zoom: 2, x: 10, y: 20 };
  it.each([
    { at: { x: 10, y: 20 }, point: { x: 0, y: 0 } },
    { at: { x: 810, y: 420 }, point: { x: 1, y: 1 } },
    { at: { x: 410, y: 220 }, point: { x: 0.5, y: 0.5 } },
    { at: { x: 0, y: 0 }, point: { x: 0, y: 0 } },
    { at: { x: 5000, y: 5000 }, point: { x: 1, y: 1 } },
  ])("$at", ({ at, point }) => {
    expect(mapPointAt(at, view, image)).toEqual(point);
  });
});

describe("fit", () => {
  it.each([
    { name: "wide image, width decides", viewport: { width: 848, height: 848 }, view: { zoom: 2, x: 24, y: 224 } },
    { name: "tall viewport limit", viewport: { width: 2048, height: 248 }, view: { zoom: 1, x: 824, y: 24 } },
    { name: "tiny image goes above 20", viewport: { width: 10048, height: 5048 }, view: { zoom: 25, x: 24, y: 24 } },
    { name: "never below 0.02", viewport: { width: 50, height: 50 }, view: { zoom: 0.02, x: 21, y: 23 } },
  ])("$name", ({ viewport, view }) => {
    expect(fitView(viewport, image)).toEqual(view);
  });
});

describe("zoom", () => {
  const view: MapView = { zoom: 1, x: 100, y: 50 };
  it("keeps the point under the pointer in place", () => {
    const about = { x: 300, y: 150 };
    const before = mapPointAt(about, view, image);
    const after = zoomAbout(view, 1.2, about);
    expect(after.zoom).toBeCloseTo(1.2);
    const moved = mapPointAt(about, after, image);
    expect(moved.x).toBeCloseTo(before.x);
    expect(moved.y).toBeCloseTo(before.y);
  });

  it.each([
    { name: "upper limit", from: 18, factor: 1.2, zoom: 20 },
    { name: "lower limit", from: 0.021, factor: 1 / 1.2, zoom: 0.02 },
    { name: "a fit above 20 comes back to 20 on any step", from: 25, factor: 1.01, zoom: 20 },
  ])("$name", ({ from, factor, zoom }) => {
    expect(zoomAbout({ zoom: from, x: 0, y: 0 }, factor, { x: 0, y: 0 }).zoom).toBe(zoom);
  });

  it.each([
    { deltaY: 100, zoom: Math.exp(-0.15) },
    { deltaY: -100, zoom: Math.exp(0.15) },
    { deltaY: 0, zoom: 1 },
  ])("wheel $deltaY", ({ deltaY, zoom }) => {
    const next = wheelZoom(view, deltaY, { x: 100, y: 50 });
    expect(next.zoom).toBeCloseTo(zoom);
    expect(next.x).toBeCloseTo(100);
  });
});

it.each([
  { dx: 3, dy: 0, pan: false },
  { dx: 2, dy: -1, pan: false },
  { dx: 2, dy: 2, pan: true },
  { dx: -4, dy: 0, pan: true },
])("travel $dx,$dy is a pan: $pan", ({ dx, dy, pan }) => {
  expect(isPan(dx, dy)).toBe(pan);
});

describe("clipPolygon", () => {
  const box = { left: 0, top: 0, right: 10, bottom: 10 };
  const square = (x: number, y: number, size: number) => [
    { x, y },
    { x: x + size, y },
    { x: x + size, y: y + size },
    { x, y: y + size },
  ];
  const area = (points: { x: number; y: number }[]) =>
    Math.abs(points.reduce((sum, p, i) => {
      const q = points[(i + 1) % points.length]!;
      return sum + p.x * q.y - q.x * p.y;
    }, 0)) / 2;
  it.each([
    { name: "inside stays whole", points: square(2, 2, 4), area: 16, count: 4 },
    { name: "outside is gone", points: square(20, 20, 4), area: 0, count: 0 },
    { name: "around the box becomes the box", points: square(-5, -5, 30), area: 100, count: 4 },
    { name: "half over an edge is cut there", points: square(6, 2, 8), area: 32, count: 4 },
  ])("$name", ({ points, area: expected, count }) => {
    const clipped = clipPolygon(points, box);
    expect(clipped).toHaveLength(count);
    expect(area(clipped)).toBeCloseTo(expected);
  });
});
