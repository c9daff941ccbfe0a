import { describe, expect, it } from "vitest";
import {
  heightOf,
  learnHeights,
  mountedRuns,
  rowStarts,
  scrollToShow,
  visibleRange,
  type Heights,
} from "../../src/shared/virtual-list";

// Ten rows of 30 px, but row 3 is 60 px: starts 0 30 60 90 150 180 … 330.
const starts = rowStarts(10, (index) => (index === 3 ? 60 : 30));

describe("rowStarts", () => {
  it("adds the heights up, ending with the whole height", () => {
    expect([...starts]).toEqual([0, 30, 60, 90, 150, 180, 210, 240, 270, 300, 330]);
    expect([...rowStarts(0, () => 30)]).toEqual([0]);
  });
});

describe("visibleRange", () => {
  it.each([
    { band: [0, 60], overscan: 0, range: { first: 0, last: 2 } },
    { band: [29, 31], overscan: 0, range: { first: 0, last: 2 } },
    { band: [30, 90], overscan: 0, range: { first: 1, last: 3 } },
    { band: [100, 140], overscan: 0, range: { first: 3, last: 4 } },
    { band: [100, 140], overscan: 2, range: { first: 1, last: 6 } },
    { band: [300, 400], overscan: 3, range: { first: 6, last: 10 } },
    // The list below the view, or above it: only the overscan at its near end.
    { band: [-200, -100], overscan: 2, range: { first: 0, last: 2 } },
    { band: [500, 600], overscan: 2, range: { first: 8, last: 10 } },
  ])("band $band with overscan $overscan shows $range", ({ band, overscan, range }) => {
    expect(visibleRange(starts, band[0]!, band[1]!, overscan)).toEqual(range);
  });

  it("shows nothing of an empty list", () => {
    expect(visibleRange(rowStarts(0, () => 30), 0, 500, 10)).toEqual({ first: 0, last: 0 });
  });
});

describe("mountedRuns", () => {
  it.each([
    { range: { first: 2, last: 5 }, pinned: [], runs: [{ from: 2, to: 5, gap: 60 }], tail: 150 },
    { range: { first: 0, last: 10 }, pinned: [], runs: [{ from: 0, to: 10, gap: 0 }], tail: 0 },
    {
      range: { first: 6, last: 8 },
      pinned: [1],
      runs: [
        { from: 1, to: 2, gap: 30 },
        { from: 6, to: 8, gap: 150 },
      ],
      tail: 60,
    },
    // Pinned rows inside or beside the range join it; odd ones are ignored.
    { range: { first: 2, last: 5 }, pinned: [3, 5, -1, 10, 2.5], runs: [{ from: 2, to: 6, gap: 60 }], tail: 120 },
    // A range past a list that shrank is cut at its end.
    { range: { first: 8, last: 14 }, pinned: [], runs: [{ from: 8, to: 10, gap: 270 }], tail: 0 },
    { range: { first: 12, last: 14 }, pinned: [], runs: [], tail: 330 },
  ])("range $range pinning $pinned", ({ range, pinned, runs, tail }) => {
    expect(mountedRuns(starts, range, pinned)).toEqual({ runs, tail });
  });
});

describe("scrollToShow", () => {
  it.each([
    { index: 1, band: [0, 100], top: null },
    { index: 0, band: [10, 110], top: 0 },
    { index: 5, band: [0, 100], top: 110 },
    { index: 3, band: [100, 140], top: 90 },
    { index: 9, band: [0, 100], top: 230 },
    { index: 10, band: [0, 100], top: null },
  ])("row $index in band $band", ({ index, band, top }) => {
    expect(scrollToShow(starts, index, band[0]!, band[1]!)).toBe(top);
  });
});

describe("learnHeights", () => {
  const none: Heights = { byKind: new Map(), byKey: new Map() };
  const rows: Heights = { byKind: new Map([["row", 30]]), byKey: new Map([["b", 44]]) };

  it.each([
    {
      name: "the first row of a kind sets the kind's height",
      known: none,
      measured: [
        { key: "a", kind: "row", height: 30 },
        { key: "b", kind: "row", height: 44 },
      ],
      learnt: { byKind: [["row", 30]], byKey: [["b", 44]] },
    },
    {
      name: "rows as learnt tell nothing",
      known: rows,
      measured: [{ key: "b", kind: "row", height: 44.3 }],
      learnt: null,
    },
    {
      name: "a row back to its kind's height drops its own",
      known: rows,
      measured: [{ key: "b", kind: "row", height: 30.2 }],
      learnt: { byKind: [["row", 30]], byKey: [] },
    },
    {
      name: "a row that moved to a new kind is measured afresh",
      known: rows,
      measured: [{ key: "b", kind: "heading", height: 50 }],
      learnt: { byKind: [["row", 30], ["heading", 50]], byKey: [] },
    },
  ])("$name", ({ known, measured, learnt }) => {
    const result = learnHeights(known, measured);
    expect(result && { byKind: [...result.byKind], byKey: [...result.byKey] }).toEqual(learnt);
  });

  it("gives a row its own height, else its kind's, else the guess", () => {
    const cases = [heightOf(rows, "b", "row", 28), heightOf(rows, "c", "row", 28), heightOf(rows, "c", "heading", 28)];
    expect(cases).toEqual([44, 30, 28]);
  });
});
