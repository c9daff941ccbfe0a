import { describe, expect, it } from "vitest";
import { activeSegment, caretOnEmptyLine, splitSentences } from "../../src/editor/sentences";
import { indentEdit, outdentEdit } from "../../src/editor/indent";
import { applyEdit } from "../../src/model/text-edit";

const pieces = (text: string) => splitSentences(text).map(({ start, end }) => text.slice(start, end));

describe("splitSentences", () => {
  it.each([
    { text: "He said, \u201CStop.\u201D Then he left.", expected: ["He said, \u201CStop.\u201D ", "Then he left."] },
    { text: "Wait... what?!", expected: ["Wait... ", "what?!"] },
    { text: "Dr. Smith", expected: ["Dr. ", "Smith"] },
    { text: "Pi is 3.14 exactly", expected: ["Pi is 3.", "14 exactly"] },
    { text: "End.\n\nNew", expected: ["End.\n", "\n", "New"] },
    { text: "A line\n  next", expected: ["A line\n  ", "next"] },
    { text: "", expected: [""] },
    { text: "One two.  ", expected: ["One two.  "] },
    { text: "Hi.\n", expected: ["Hi.\n"] },
    { text: "Hi.\n\n", expected: ["Hi.\n", "\n"] },
    { text: "(Yes.) 'No!' \"Why?\"\u2019] x", expected: ["(Yes.) ", "'No!' ", "\"Why?\"\u2019] ", "x"] },
    // Space after the sentence stays with it up to one line feed, tabs and
    // other white space included; the next line's indentation goes with a
    // bare line feed only.
    { text: "Go.\t\u00A0\r\n\tOn", expected: ["Go.\t\u00A0\r\n", "\tOn"] },
    { text: "a\n\t\u3000b\nc", expected: ["a\n\t\u3000", "b\n", "c"] },
    // A byte order mark is not white space.
    { text: "Go.\uFEFF x", expected: ["Go.", "\uFEFF x"] },
  ])("$text", ({ text, expected }) => {
    expect(pieces(text)).toEqual(expected);
  });
});

describe("activeSegment", () => {
  // "One. Two. Three" has segments [0,5) [5,10) [10,15).
  const segments = splitSentences("One. Two. Three");
  it.each([
    { caret: 0, index: 0 },
    { caret: 4, index: 0 },
    { caret: 5, index: 1 },
    { caret: 9, index: 1 },
    { caret: 10, index: 2 },
    { caret: 15, index: 2 },
    { caret: 99, index: 2 },
  ])("caret $caret is in segment $index", ({ caret, index }) => {
    expect(activeSegment(segments, caret)).toBe(index);
  });

  it("the one segment of an empty text", () => {
    expect(activeSegment(splitSentences(""), 0)).toBe(0);
  });

  it("the end of a text ending in a line feed", () => {
    expect(activeSegment(splitSentences("Hi.\n"), 4)).toBe(0);
  });
});

describe("caretOnEmptyLine", () => {
  it.each([
    { text: "", caret: 0, expected: true },
    { text: "Hi.\n", caret: 4, expected: true },
    { text: "a\n\nb", caret: 2, expected: true },
    { text: "a\n\nb", caret: 3, expected: false },
    { text: "ab", caret: 1, expected: false },
    { text: "ab", caret: 2, expected: false },
  ])("$text at $caret", ({ text, caret, expected }) => {
    expect(caretOnEmptyLine(text, caret)).toBe(expected);
  });
});

// Selections are written into the text: « starts it and » ends it.
function parse(marked: string): { text: string; start: number; end: number } {
  const start = marked.indexOf("«");
  const end = marked.indexOf("»") - 1;
  return { text: marked.replace("«", "").replace("»", ""), start, end };
}

function mark(text: string, start: number, end: number): string {
  return text.slice(0, start) + "«" + text.slice(start, end) + "»" + text.slice(end);
}

describe("Tab", () => {
  it.each([
    { name: "no selection inserts a tab", before: "ab«»cd", after: "ab\t«»cd" },
    { name: "a selection in one line indents the line", before: "x\nab«c»d", after: "x\n\tab«c»d" },
    { name: "every line of the selection", before: "a«b\ncd\ne»f", after: "\ta«b\n\tcd\n\te»f" },
    { name: "a selection ending after a line feed takes the next line's start", before: "«ab\n»cd", after: "\t«ab\n\t»cd" },
  ])("$name", ({ before, after }) => {
    const { text, start, end } = parse(before);
    const edit = indentEdit(text, start, end);
    expect(mark(applyEdit(text, edit), edit.selectionStart, edit.selectionEnd)).toBe(after);
  });
});

describe("Shift-Tab", () => {
  it.each([
    { name: "six spaces lose four", before: "      a«b\n      c»d", after: "  a«b\n  c»d" },
    { name: "one tab", before: "\t\ta«»b", after: "\ta«»b" },
    { name: "a tab or spaces, whichever begins the line", before: "«\tx\n  y\nz»", after: "«x\ny\nz»" },
    { name: "a start inside the removed run goes to the line start", before: "  «ab\n    c»d", after: "«ab\nc»d" },
    { name: "a caret inside the removed run stays at the line start", before: "  «»  ab", after: "«»ab" },
    { name: "a selection ending after a line feed takes the next line's start", before: "«\tab\n»\tcd", after: "«ab\n»cd" },
    { name: "a space then a tab loses the space only", before: " \tx«»", after: "\tx«»" },
  ])("$name", ({ before, after }) => {
    const { text, start, end } = parse(before);
    const edit = outdentEdit(text, start, end);
    expect(edit).not.toBeNull();
    if (edit) expect(mark(applyEdit(text, edit), edit.selectionStart, edit.selectionEnd)).toBe(after);
  });

  it.each(["ab«»c", "«a\nb»", "x\n«»y"])("nothing to remove in %s", (before) => {
    const { text, start, end } = parse(before);
    expect(outdentEdit(text, start, end)).toBeNull();
  });
});
