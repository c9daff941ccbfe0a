import { describe, expect, it } from "vitest";
import { documentCard, storyPoint, type DragSource } from "../../src/model/outline";
import { draggedCard, dropMark, dropTarget, samePlace, type DropPlace } from "../../src/sections/outline/drag-rules";

const nodes = [storyPoint("a"), documentCard("scene", "s.md", "b"), storyPoint("c")];

describe("dropTarget", () => {
  it.each<{ name: string; place: DropPlace; expected: ReturnType<typeof dropTarget> }>([
    { name: "a connector: the slot above its card", place: { nodeId: "b", place: "slot" }, expected: { type: "slot", index: 1 } },
    { name: "a card: the card", place: { nodeId: "c", place: "card" }, expected: { type: "card", index: 2 } },
    { name: "the end zone: the slot after the last card", place: { nodeId: "", place: "end" }, expected: { type: "slot", index: 3 } },
    { name: "a card gone meanwhile: none", place: { nodeId: "gone", place: "card" }, expected: null },
  ])("$name", ({ place, expected }) => {
    expect(dropTarget(nodes, place)).toEqual(expected);
  });

  it("the end zone of an empty spine is its first slot", () => {
    expect(dropTarget([], { nodeId: "", place: "end" })).toEqual({ type: "slot", index: 0 });
  });
});

describe("samePlace", () => {
  const at: DropPlace = { nodeId: "a", place: "card" };
  it.each<{ name: string; held: DropPlace | null; expected: boolean }>([
    { name: "none held", held: null, expected: false },
    { name: "the same card and place", held: { nodeId: "a", place: "card" }, expected: true },
    { name: "the same card, its connector", held: { nodeId: "a", place: "slot" }, expected: false },
    { name: "another card", held: { nodeId: "b", place: "card" }, expected: false },
  ])("$name", ({ held, expected }) => {
    expect(samePlace(held, at)).toBe(expected);
  });
});

describe("draggedCard", () => {
  it.each<{ name: string; source: DragSource | null; expected: string | null }>([
    { name: "no drag", source: null, expected: null },
    { name: "a card by its position", source: { type: "node", index: 1 }, expected: "b" },
    { name: "a position past the spine", source: { type: "node", index: 3 }, expected: null },
    { name: "an arm: its card", source: { type: "arm", nodeId: "c", armId: "x" }, expected: "c" },
  ])("$name", ({ source, expected }) => {
    expect(draggedCard(nodes, source)).toBe(expected);
  });
});

describe("dropMark", () => {
  it.each<{ name: string; at: DropPlace | null; nodeId: string; expected: ReturnType<typeof dropMark> }>([
    { name: "no drag over the spine", at: null, nodeId: "a", expected: null },
    { name: "over the card's connector", at: { nodeId: "a", place: "slot" }, nodeId: "a", expected: "slot" },
    { name: "over the card", at: { nodeId: "a", place: "card" }, nodeId: "a", expected: "card" },
    { name: "over another card", at: { nodeId: "b", place: "card" }, nodeId: "a", expected: null },
    { name: "over the end zone, for a card with an empty id", at: { nodeId: "", place: "end" }, nodeId: "", expected: null },
  ])("$name", ({ at, nodeId, expected }) => {
    expect(dropMark(at, nodeId)).toBe(expected);
  });
});
