import { describe, expect, it } from "vitest";
import { blockAt, blockEdit, blockSizes, blockStart, estimatedHeight, plainText } from "../../src/editor/blocks";
import { applyEdit } from "../../src/model/text-edit";

const lines = (text: string) => text.split("\n");

describe("blockEdit", () => {
  // Blocks [from, to) of the text before replaced by the blocks after: the
  // edit must turn the joined text before into the joined text after.
  it.each([
    { name: "a letter typed in a block", before: "One\nTwo\nThree", from: 1, to: 2, blocks: ["Twxo"] },
    { name: "the first block emptied", before: "One\nTwo", from: 0, to: 1, blocks: [""] },
    { name: "a block split in two (Enter)", before: "One\nTwo", from: 1, to: 2, blocks: ["T", "wo"] },
    { name: "two blocks joined (Backspace)", before: "One\nTwo\nThree", from: 0, to: 2, blocks: ["OneTwo"] },
    { name: "a block added before another", before: "One\nTwo", from: 1, to: 1, blocks: [""] },
    { name: "blocks added at the end", before: "One", from: 1, to: 1, blocks: ["", "x"] },
    { name: "a middle block removed", before: "One\n\nTwo", from: 1, to: 2, blocks: [] },
    { name: "the last blocks removed", before: "One\nTwo\n", from: 1, to: 3, blocks: [] },
    { name: "the first block removed", before: "\nOne", from: 0, to: 1, blocks: [] },
    { name: "every block removed", before: "One\nTwo", from: 0, to: 2, blocks: [] },
    { name: "every block replaced", before: "One\nTwo", from: 0, to: 2, blocks: ["Three"] },
    { name: "an empty text typed into", before: "", from: 0, to: 1, blocks: ["a"] },
  ])("$name", ({ before, from, to, blocks }) => {
    const texts = lines(before);
    const after = [...texts.slice(0, from), ...blocks, ...texts.slice(to)].join("\n");
    expect(applyEdit(before, blockEdit(texts, from, to, blocks))).toBe(after);
  });

  // Only what differs is replaced: the overlay places the edit in its line.
  it.each([
    { name: "a letter typed", before: "One\nTwo\nThree", from: 1, to: 2, blocks: ["Twxo"], edit: { from: 6, to: 6, insert: "x" } },
    { name: "a letter deleted", before: "One\nTwo", from: 1, to: 2, blocks: ["To"], edit: { from: 5, to: 6, insert: "" } },
    { name: "a block split (Enter)", before: "One\nTwo", from: 1, to: 2, blocks: ["T", "wo"], edit: { from: 5, to: 5, insert: "\n" } },
    { name: "blocks joined", before: "One\nTwo", from: 0, to: 2, blocks: ["OneTwo"], edit: { from: 3, to: 4, insert: "" } },
    { name: "a repeated letter typed", before: "aa", from: 0, to: 1, blocks: ["aaa"], edit: { from: 2, to: 2, insert: "a" } },
  ])("$name: replaces only what differs", ({ before, from, to, blocks, edit }) => {
    expect(blockEdit(lines(before), from, to, blocks)).toEqual(edit);
  });
});

describe("positions and blocks", () => {
  const texts = lines("One\n\nThree");
  it.each([
    { position: 0, index: 0, offset: 0 },
    { position: 3, index: 0, offset: 3 },
    { position: 4, index: 1, offset: 0 },
    { position: 5, index: 2, offset: 0 },
    { position: 10, index: 2, offset: 5 },
    { position: 99, index: 2, offset: 5 },
  ])("position $position is block $index at $offset", ({ position, index, offset }) => {
    expect(blockAt(texts, position)).toEqual({ index, offset });
    expect(blockStart(texts, index) + offset).toBe(Math.min(position, 10));
  });
});

describe("plainText", () => {
  it.each([
    { text: "a\r\nb\rc\nd", expected: "a\nb\nc\nd" },
    { text: "\r\n\r\n", expected: "\n\n" },
    { text: "tab\there", expected: "tab\there" },
  ])("$text", ({ text, expected }) => {
    expect(plainText(text)).toBe(expected);
  });
});

describe("estimatedHeight", () => {
  const wrapping = { charactersPerRow: 10, rowHeight: 30 };
  it.each([
    { name: "one empty line takes a row", lines: [""], height: 30 },
    { name: "a line that fills its row exactly", lines: ["0123456789"], height: 30 },
    { name: "a line one character over", lines: ["0123456789x"], height: 60 },
    { name: "empty and long lines together", lines: ["", "a".repeat(25), "b"], height: 150 },
    { name: "no lines", lines: [], height: 0 },
  ])("$name", ({ lines: given, height }) => {
    expect(estimatedHeight(given, wrapping)).toBe(height);
  });

  it("takes a row of at least one character", () => {
    expect(estimatedHeight(["abc"], { charactersPerRow: 0, rowHeight: 20 })).toBe(60);
  });
});

describe("blockSizes", () => {
  // Lines of the given lengths, at most 3 lines and 10 characters (line feeds counted) a block.
  it.each([
    { name: "short lines, by count", lengths: [1, 1, 1, 1, 1, 1, 1], sizes: [3, 3, 1] },
    { name: "long lines, by characters", lengths: [4, 4, 4, 4], sizes: [2, 2] },
    { name: "a line longer than a block, alone", lengths: [0, 30, 2], sizes: [2, 1] },
    { name: "exactly full", lengths: [4, 4, 0, 0], sizes: [2, 2] },
    { name: "one empty line", lengths: [0], sizes: [1] },
  ])("$name", ({ lengths, sizes }) => {
    const text = lengths.map((n) => "x".repeat(n));
    expect(blockSizes(text, 3, 10)).toEqual(sizes);
    expect(sizes.reduce((sum, n) => sum + n, 0)).toBe(lengths.length);
  });
});
