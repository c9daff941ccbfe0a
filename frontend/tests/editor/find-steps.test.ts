import { describe, expect, it } from "vitest";
import {
  type DocMatch,
  docMatches,
  findStepKey,
  hitField,
  landingMatch,
  stepMatch,
  stepTrail,
} from "../../src/editor/find-steps";
import { defaultSearchOptions, type SearchTrail } from "../../src/model/find";

const find = (query: string) => ({ query, options: defaultSearchOptions });
const title = (at: number): DocMatch => ({ field: "title", at, length: 4 });
const body = (at: number): DocMatch => ({ field: "body", at, length: 4 });

describe("docMatches", () => {
  it("lists the title's matches before the body's, as written", () => {
    expect(docMatches("Storm Coast", "A storm.\nThe STORM broke.", find("storm"))).toEqual([
      { field: "title", at: 0, length: 5 },
      { field: "body", at: 2, length: 5 },
      { field: "body", at: 13, length: 5 },
    ]);
  });
});

describe("landingMatch", () => {
  const matches = [title(0), body(5), body(40)];
  it.each([
    { name: "the hit's title", landing: { field: "title", from: "first" }, expected: title(0) },
    { name: "the hit's body", landing: { field: "body", from: "first" }, expected: body(5) },
    { name: "back from the next document", landing: { field: "title", from: "last" }, expected: body(40) },
  ] as const)("$name", ({ landing, expected }) => {
    expect(landingMatch(matches, landing)).toEqual(expected);
  });

  it("takes the document's first match when the hit's field has none any more, and none without matches", () => {
    expect(landingMatch([body(5)], { field: "title", from: "first" })).toEqual(body(5));
    expect(landingMatch([], { field: "body", from: "first" })).toBeNull();
  });
});

describe("stepMatch", () => {
  const matches = [title(2), body(0), body(10), body(20)];
  it.each([
    { name: "F3 from a selected match", selection: { field: "body", start: 10, end: 14 }, direction: 1, expected: body(20) },
    { name: "F3 from a caret on a match's start", selection: { field: "body", start: 10, end: 10 }, direction: 1, expected: body(10) },
    { name: "F3 from a caret between", selection: { field: "body", start: 12, end: 12 }, direction: 1, expected: body(20) },
    { name: "F3 from the title goes into the body", selection: { field: "title", start: 2, end: 6 }, direction: 1, expected: body(0) },
    { name: "F3 from the last match", selection: { field: "body", start: 20, end: 24 }, direction: 1, expected: null },
    { name: "Shift+F3 from a selected match", selection: { field: "body", start: 20, end: 24 }, direction: -1, expected: body(10) },
    { name: "Shift+F3 from a caret just past a match", selection: { field: "body", start: 14, end: 14 }, direction: -1, expected: body(10) },
    { name: "Shift+F3 from the body's first goes into the title", selection: { field: "body", start: 0, end: 4 }, direction: -1, expected: title(2) },
    { name: "Shift+F3 from the first match", selection: { field: "title", start: 2, end: 6 }, direction: -1, expected: null },
  ] as const)("$name", ({ selection, direction, expected }) => {
    expect(stepMatch(matches, selection, direction)).toEqual(expected);
  });
});

describe("stepTrail", () => {
  const trail = (at: number): SearchTrail => ({
    find: find("x"),
    hits: ["a", "b", "c"].map((name) => ({ section: "manuscript", focusTarget: `chapter:${name}.md`, field: "text" })),
    at,
  });
  it.each([
    [0, 1, 1],
    [2, 1, 0],
    [0, -1, 2],
    [1, -1, 0],
  ] as const)("from hit %i by %i to hit %i", (at, direction, expected) => {
    expect(stepTrail(trail(at), direction).at).toBe(expected);
  });
});

describe("keys and fields", () => {
  const press = (key: string, more: Partial<Record<"shiftKey" | "ctrlKey" | "metaKey" | "altKey", boolean>> = {}) => ({
    key,
    shiftKey: false,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...more,
  });
  it.each([
    [press("F3"), 1],
    [press("F3", { shiftKey: true }), -1],
    [press("F3", { ctrlKey: true }), null],
    [press("F3", { altKey: true }), null],
    [press("F4"), null],
  ] as const)("%o steps by %s", (event, expected) => {
    expect(findStepKey(event)).toBe(expected);
  });

  it("lands in the title only for a hit in the title", () => {
    expect([hitField("title"), hitField("text"), hitField("")]).toEqual(["title", "body", "body"]);
  });
});
