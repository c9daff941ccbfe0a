import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { defaultSearchOptions, type SearchOptions } from "../../src/model/find";
import { findMatches } from "../../src/search/find-matches";

/** A string, or a list of pieces, each a string or [string, times]. */
type Pieces = string | (string | [string, number])[];

interface FindCase {
  name: string;
  text: Pieces;
  query: Pieces;
  options?: Partial<SearchOptions>;
  matches?: { at: number; text: string }[];
  count?: number;
}

// The same table the backend's tests read, so both sides match alike.
const cases = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../tests/cases/search.json", import.meta.url)), "utf8"),
) as { find: FindCase[] };

function expand(text: Pieces): string {
  if (typeof text === "string") return text;
  return text.map((piece) => (typeof piece === "string" ? piece : piece[0].repeat(piece[1]))).join("");
}

const codePoints = (text: string): number => [...text].length;

describe("findMatches, by the shared table", () => {
  it.each(cases.find)("$name", ({ text: pieces, query, options, matches, count }) => {
    const text = expand(pieces);
    const found = findMatches(text, { query: expand(query), options: { ...defaultSearchOptions, ...options } });
    if (count !== undefined) expect(found).toHaveLength(count);
    if (matches !== undefined) {
      expect(found.map(({ at, length }) => ({ at: codePoints(text.slice(0, at)), text: text.slice(at, at + length) }))).toEqual(
        matches,
      );
    }
  });
});

describe("findMatches", () => {
  it("stops at the limit", () => {
    const find = { query: "AB", options: defaultSearchOptions };
    expect(findMatches("ab ab ab ab", find, 2)).toEqual([
      { at: 0, length: 2 },
      { at: 3, length: 2 },
    ]);
    expect(findMatches("ab", find, 0)).toEqual([]);
  });

  it("reads a lone surrogate in the text as U+FFFD", () => {
    expect(findMatches("a\ud800b \udc00", { query: "\ufffd", options: defaultSearchOptions })).toEqual([
      { at: 1, length: 1 },
      { at: 4, length: 1 },
    ]);
  });
});
