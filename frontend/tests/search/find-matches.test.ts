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

// Characters that fold in every way there is: growing, shrinking, several
// code points from one, marks dropped or composed, astral letters.
const alphabet = ["a", "s", "S", "i", "I", " ", "'", "ß", "ẞ", "İ", "ı", "é", "e\u0301", "\u0301", "ﬁ", "f", "Σ", "ς", "😀", "𐐀", "\u1100", "\u1161", "1"];

describe("every match", () => {
  it("is written characters that fold to exactly the query", () => {
    let seed = 29;
    const pick = (): string => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return alphabet[(seed >> 8) % alphabet.length] ?? "";
    };
    const randomText = (length: number): string => Array.from({ length }, pick).join("");
    let matches = 0;
    for (let round = 0; round < 150; round++) {
      const text = randomText(200);
      const options = { matchCase: round % 2 === 1, wholeWord: round % 3 === 2, matchAccents: round % 5 === 4 };
      for (let q = 0; q < 10; q++) {
        const query = randomText(1 + (q % 3));
        for (const { at, length } of findMatches(text, { query, options })) {
          matches++;
          const piece = text.slice(at, at + length);
          expect(findMatches(piece, { query, options: { ...options, wholeWord: false } })).toEqual([{ at: 0, length }]);
        }
      }
    }
    expect(matches).toBeGreaterThan(500);
  });
});
