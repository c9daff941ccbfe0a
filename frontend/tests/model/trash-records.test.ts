import { describe, expect, it } from "vitest";
import { isItemKind } from "../../src/model/kinds";
import { insertAt } from "../../src/model/trash-payload";
import { kindGlyph, kindLabel, trashTitle } from "../../src/model/trash-records";

describe("trashTitle", () => {
  const seventy = "a".repeat(70);
  it.each([
    { kind: "note", raw: "First  line\nsecond line\r\n\tthird", expected: "First line second line third" },
    { kind: "note", raw: "", expected: "Untitled sticky note" },
    { kind: "part", raw: " \n\t ", expected: "Untitled part divider" },
    { kind: "note", raw: seventy, expected: seventy },
    { kind: "note", raw: `${seventy}b`, expected: `${seventy}…` },
    { kind: "char-attr", raw: `  ${seventy}  `, expected: seventy },
  ] as const)("$kind $raw", ({ kind, raw, expected }) => {
    expect(trashTitle(kind, raw)).toBe(expected);
  });

  // The cut falls between graphemes: never inside a surrogate pair, a joined
  // emoji or a letter with its combining marks.
  const sixtyNine = "a".repeat(69);
  const family = "👩‍👩‍👧";
  it.each([
    { name: "an emoji across the limit", raw: `${sixtyNine}😀b`, expected: `${sixtyNine}…` },
    { name: "an emoji just within the limit", raw: `${"a".repeat(68)}😀b`, expected: `${"a".repeat(68)}😀…` },
    { name: "a joined emoji across the limit", raw: `${"a".repeat(66)}${family}`, expected: `${"a".repeat(66)}…` },
    { name: "combining marks across the limit", raw: `${sixtyNine}e\u0301\u0323z`, expected: `${sixtyNine}…` },
    { name: "a flag across the limit", raw: `${sixtyNine}🇳🇿`, expected: `${sixtyNine}…` },
    { name: "whole graphemes that fit exactly", raw: `${"a".repeat(62)}${family}z`, expected: `${"a".repeat(62)}${family}…` },
  ])("$name", ({ raw, expected }) => {
    expect(trashTitle("note", raw)).toBe(expected);
  });
});

describe("insertAt", () => {
  it.each([
    { index: 0, expected: ["x", "a", "b", "c"] },
    { index: 2, expected: ["a", "b", "x", "c"] },
    { index: 3, expected: ["a", "b", "c", "x"] },
    { index: 10, expected: ["a", "b", "c", "x"] },
    { index: -4, expected: ["x", "a", "b", "c"] },
  ])("at $index", ({ index, expected }) => {
    const list = ["a", "b", "c"];
    expect(insertAt(list, index, "x")).toEqual(expected);
    expect(list).toEqual(["a", "b", "c"]);
  });
});

describe("kinds", () => {
  it.each([
    { kind: "outline-node", board: true, label: "story point", glyph: "•" },
    { kind: "region", board: true, label: "territory", glyph: "◇" },
    { kind: "part", board: true, label: "part divider", glyph: "¶" },
    { kind: "scene", board: false, label: "scene", glyph: "◇" },
    { kind: "character", board: false, label: "character", glyph: "☻" },
    { kind: "codex", board: false, label: "codex", glyph: "❡" },
    { kind: "chapter", board: false, label: "chapter", glyph: "§" },
    { kind: "toString", board: false, label: "toString", glyph: "§" },
  ])("$kind", ({ kind, board, label, glyph }) => {
    expect(isItemKind(kind)).toBe(board);
    expect(kindLabel(kind)).toBe(label);
    expect(kindGlyph(kind)).toBe(glyph);
  });
});
