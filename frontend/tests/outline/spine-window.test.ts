import { describe, expect, it } from "vitest";
import { documentCard, storyPoint } from "../../src/model/outline";
import { newArc } from "../../src/sections/outline/rules";
import {
  arcBoxes,
  arcsInBand,
  cardHeights,
  drawnItems,
  ESTIMATED_CARD_PX,
  heldItems,
  itemsMeeting,
  itemTops,
  spineRuns,
} from "../../src/sections/outline/spine-window";

const nodes = [storyPoint("a"), documentCard("scene", "s.md", "b"), storyPoint("c"), storyPoint("d")];

describe("card heights", () => {
  it("measured, else the smallest measured of the kind, else the estimate", () => {
    const measured = new Map([["a", 70]]);
    expect(cardHeights(nodes, measured, new Map([["point", 60]]))).toEqual([70, ESTIMATED_CARD_PX, 60, 60]);
  });

  it("stacks cards with a connector above each but the first", () => {
    expect(itemTops([40, 50, 60], 10)).toEqual([0, 40, 100, 170]);
    expect(itemTops([], 10)).toEqual([0]);
  });
});

describe("items meeting a band", () => {
  const tops = [0, 40, 100, 170];
  it.each([
    { name: "the top edge", from: 0, to: 1, expected: { first: 0, last: 0 } },
    { name: "across a boundary", from: 39.5, to: 41, expected: { first: 0, last: 1 } },
    { name: "one item exactly", from: 40, to: 100, expected: { first: 1, last: 1 } },
    { name: "beyond both ends", from: -10, to: 1000, expected: { first: 0, last: 2 } },
    { name: "above the spine", from: -50, to: 0, expected: null },
    { name: "below the spine", from: 170, to: 300, expected: null },
  ])("$name", ({ from, to, expected }) => {
    expect(itemsMeeting(tops, from, to)).toEqual(expected);
  });

  it("none in an empty spine", () => {
    expect(itemsMeeting([0], -100, 100)).toBeNull();
  });
});

describe("drawn items", () => {
  it.each([
    { name: "the range alone", range: { first: 2, last: 4 }, held: [], expected: [2, 3, 4] },
    { name: "held ones far off, in order", range: { first: 2, last: 4 }, held: [8, 3, 0], expected: [0, 2, 3, 4, 8] },
    { name: "no range", range: null, held: [5], expected: [5] },
    { name: "held indices outside the spine ignored", range: null, held: [-1, 10, 2.5], expected: [] },
  ])("$name", ({ range, held, expected }) => {
    expect(drawnItems(10, range, held)).toEqual(expected);
  });

  it.each([
    { name: "nothing", focused: null, named: [], expected: [] },
    { name: "the focused card and its neighbours", focused: "b", named: [], expected: [0, 1, 2] },
    { name: "named cards; unknown ones are none", focused: null, named: ["d", null, "gone"], expected: [3, -1, -1] },
    { name: "the first card focused", focused: "a", named: ["c"], expected: [2, -1, 0, 1] },
  ])("held: $name", ({ focused, named, expected }) => {
    expect(heldItems(nodes, focused, named)).toEqual(expected);
  });
});

describe("spine runs", () => {
  const tops = [0, 10, 20, 30, 40, 50];
  it.each([
    { name: "all drawn", drawn: [0, 1, 2, 3, 4], expected: [{ item: 0 }, { item: 1 }, { item: 2 }, { item: 3 }, { item: 4 }] },
    { name: "none drawn", drawn: [], expected: [{ room: 50, from: 0 }] },
    {
      name: "room before, between and after",
      drawn: [1, 3],
      expected: [{ room: 10, from: 0 }, { item: 1 }, { room: 10, from: 2 }, { item: 3 }, { room: 10, from: 4 }],
    },
  ])("$name", ({ drawn, expected }) => {
    expect(spineRuns(tops, drawn)).toEqual(expected);
  });
});

describe("arc boxes", () => {
  // Cards 40, 50, 60 and 70 high under 10 px connectors: cards at 0, 50, 110 and 180, the spine 250 high.
  const tops = itemTops([40, 50, 60, 70], 10);
  it.each([
    { name: "members in any order span the cards between", members: ["c", "a"], expected: { top: 0, height: 170 } },
    { name: "a card below the first starts under its connector", members: ["b"], expected: { top: 50, height: 50 } },
    { name: "members gone from the spine are skipped", members: ["gone", "d"], expected: { top: 180, height: 70 } },
    { name: "no member in the spine: no box", members: ["gone"], expected: undefined },
  ])("$name", ({ members, expected }) => {
    const arc = { ...newArc("g"), members };
    expect(arcBoxes([arc], nodes, tops, 10).get("g")).toEqual(expected);
  });
});

describe("arcs in the drawn band", () => {
  const boxes = new Map([
    ["above", { top: 0, height: 100 }],
    ["across", { top: 150, height: 200 }],
    ["below", { top: 400, height: 50 }],
  ]);
  it.each([
    { name: "no band: none", band: null, expected: [] },
    { name: "the arcs meeting the band, in order", band: { top: 90, height: 100 }, expected: ["above", "across"] },
    { name: "an arc ending where the band starts is out", band: { top: 350, height: 50 }, expected: [] },
    { name: "a band within one arc", band: { top: 200, height: 10 }, expected: ["across"] },
  ])("$name", ({ band, expected }) => {
    expect([...arcsInBand(boxes, band).keys()]).toEqual(expected);
  });
});
