import { describe, expect, it } from "vitest";
import {
  addPart,
  keepLiveParts,
  meterFraction,
  moveRow,
  nextBaseline,
  selectionAfterDelete,
  sessionWords,
  updateRow,
  wordTotal,
  type DocRow,
} from "../../src/sections/manuscript/rules";

const rows = (...names: string[]): DocRow[] => names.map((filename) => ({ filename, title: filename, wordCount: 1 }));

describe("selectionAfterDelete", () => {
  it.each([
    { name: "the next one takes the place", kind: "chapter", index: 1, chapters: rows("a", "c"), scenes: rows("s"), expected: { kind: "chapter", filename: "c" } },
    { name: "the last one was deleted", kind: "chapter", index: 2, chapters: rows("a", "b"), scenes: rows("s"), expected: { kind: "chapter", filename: "b" } },
    { name: "the only chapter goes to the first scene", kind: "chapter", index: 0, chapters: [], scenes: rows("s1", "s2"), expected: { kind: "scene", filename: "s1" } },
    { name: "the only scene goes to the first chapter", kind: "scene", index: 0, chapters: rows("a", "b"), scenes: [], expected: { kind: "chapter", filename: "a" } },
    { name: "both lists empty", kind: "chapter", index: 0, chapters: [], scenes: [], expected: null },
    { name: "a scene in the middle", kind: "scene", index: 1, chapters: rows("a"), scenes: rows("s1", "s3"), expected: { kind: "scene", filename: "s3" } },
  ] as const)("$name", ({ kind, index, chapters, scenes, expected }) => {
    expect(selectionAfterDelete(kind, index, chapters, scenes)).toEqual(expected);
  });
});

describe("moveRow", () => {
  const list = ["a", "b", "c", "d"];
  it.each([
    { name: "onto itself", source: 0, target: 0, expected: null },
    { name: "onto the next row", source: 0, target: 1, expected: null },
    { name: "first onto the third row", source: 0, target: 2, expected: ["b", "a", "c", "d"] },
    { name: "first onto the end zone", source: 0, target: 4, expected: ["b", "c", "d", "a"] },
    { name: "last onto the first row", source: 3, target: 0, expected: ["d", "a", "b", "c"] },
    { name: "last onto the end zone", source: 3, target: 4, expected: null },
    { name: "third onto the second row", source: 2, target: 1, expected: ["a", "c", "b", "d"] },
    { name: "a source outside the list", source: 7, target: 0, expected: null },
  ])("$name", ({ source, target, expected }) => {
    expect(moveRow(list, source, target)).toEqual(expected);
    expect(list).toEqual(["a", "b", "c", "d"]);
  });
});

describe("part dividers", () => {
  const part = (id: string, before: string) => ({ id, label: id, before });

  it.each([
    { name: "all chapters present", parts: [part("p1", "a"), part("p2", "b")], chapters: rows("a", "b"), kept: ["p1", "p2"], dropped: false },
    { name: "a chapter is gone", parts: [part("p1", "a"), part("p2", "gone")], chapters: rows("a", "b"), kept: ["p1"], dropped: true },
    { name: "no chapters", parts: [part("p1", "a")], chapters: [], kept: [], dropped: true },
    { name: "no parts", parts: [], chapters: rows("a"), kept: [], dropped: false },
  ])("keepLiveParts: $name", ({ parts, chapters, kept, dropped }) => {
    const result = keepLiveParts(parts, chapters);
    expect(result.parts.map((p) => p.id)).toEqual(kept);
    expect(result.dropped).toBe(dropped);
  });

  it("adds one divider per chapter, at the end of the list", () => {
    const once = addPart([part("p1", "c")], "a", "p2");
    expect(once).toEqual([part("p1", "c"), { id: "p2", label: "New Part", before: "a" }]);
    expect(addPart(once ?? [], "a", "p3")).toBeNull();
  });
});

describe("word counts", () => {
  it("puts a saved document's title and count into its row only", () => {
    const before = [
      { filename: "a", title: "A", wordCount: 3 },
      { filename: "b", title: "B", wordCount: 4 },
    ];
    expect(updateRow(before, "b", "Bee", 9)).toEqual([before[0], { filename: "b", title: "Bee", wordCount: 9 }]);
    expect(wordTotal(before, [{ filename: "s", title: "S", wordCount: 10 }])).toBe(17);
  });

  it.each([
    // Each step: the total now; the baseline stored before; the session words shown.
    { name: "a fresh session starts at the total", steps: [[1000, undefined, 0], [1150, 1000, 150]] },
    { name: "deleting 300 then writing 200 counts 200", steps: [[1000, undefined, 0], [700, 1000, 0], [900, 700, 200]] },
    { name: "writing, deleting less than written", steps: [[500, undefined, 0], [800, 500, 300], [600, 500, 100]] },
  ] as const)("session: $name", ({ steps }) => {
    let stored: number | undefined;
    for (const [total, before, shown] of steps) {
      expect(stored).toBe(before);
      stored = nextBaseline(stored, total);
      expect(sessionWords(total, stored)).toBe(shown);
    }
  });

  it.each([
    { value: 40000, goal: 80000, expected: 0.5 },
    { value: 90000, goal: 80000, expected: 1 },
    { value: 0, goal: 500, expected: 0 },
    { value: 10, goal: 0, expected: 0 },
  ])("meter $value of $goal fills $expected", ({ value, goal, expected }) => {
    expect(meterFraction(value, goal)).toBe(expected);
  });
});
