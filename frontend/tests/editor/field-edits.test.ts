import { describe, expect, it } from "vitest";
import { type FieldInput, fieldEdit } from "../../src/editor/field-edits";
import { applyEdit } from "../../src/model/text-edit";

// Each case: the body before, what the field reports after the edit, and the
// body after (null: to be read from the field). `|` marks the caret after.
const input = (inputType: string, data: string | null, after: string): FieldInput => {
  const caret = after.indexOf("|");
  return { inputType, data, length: after.length - 1, selectionStart: caret, selectionEnd: caret };
};

describe("fieldEdit", () => {
  it.each([
    { name: "a letter typed at the end", body: "One", edit: input("insertText", "s", "Ones|"), after: "Ones" },
    { name: "a letter typed in the middle", body: "Oe.", edit: input("insertText", "n", "On|e."), after: "One." },
    { name: "typed over a selection", body: "One two three", edit: input("insertText", "x", "One x| three"), after: "One x three" },
    { name: "several characters at once", body: "ab", edit: input("insertText", "—é", "a—é|b"), after: "a—éb" },
    { name: "an emoji (two code units)", body: "ab", edit: input("insertText", "🙂", "a🙂|b"), after: "a🙂b" },
    { name: "a new line", body: "One.Two.", edit: input("insertLineBreak", null, "One.\n|Two."), after: "One.\nTwo." },
    { name: "a new paragraph", body: "AB", edit: input("insertParagraph", null, "A\n|B"), after: "A\nB" },
    { name: "backspace", body: "One.", edit: input("deleteContentBackward", null, "On|."), after: "On." },
    { name: "backspace over an emoji", body: "a🙂b", edit: input("deleteContentBackward", null, "a|b"), after: "ab" },
    { name: "delete forward", body: "One.", edit: input("deleteContentForward", null, "O|e."), after: "Oe." },
    { name: "a word deleted backward", body: "One two", edit: input("deleteWordBackward", null, "One |"), after: "One " },
    { name: "a selection deleted", body: "One two three", edit: input("deleteContentBackward", null, "One | three"), after: "One  three" },
    { name: "cut", body: "One two", edit: input("deleteByCut", null, "|two"), after: "two" },
  ])("$name", ({ body, edit, after }) => {
    const replaced = fieldEdit(body, edit);
    expect(replaced && applyEdit(body, replaced)).toBe(after);
  });

  it.each([
    { name: "pasted", body: "ab", edit: input("insertFromPaste", null, "axy|b") },
    { name: "undo", body: "ab", edit: input("historyUndo", null, "a|") },
    { name: "a spelling correction", body: "teh", edit: input("insertReplacementText", null, "the|") },
    { name: "composed input", body: "a", edit: input("insertCompositionText", "é", "aé|") },
    { name: "dragged away", body: "abc", edit: input("deleteByDrag", null, "a|c") },
    { name: "a carriage return typed", body: "ab", edit: input("insertText", "\r", "a\n|b") },
    { name: "text without its data", body: "ab", edit: input("insertText", null, "ax|b") },
    { name: "a selection left after the edit", body: "ab", edit: { ...input("insertText", "x", "ax|b"), selectionEnd: 3 } },
    { name: "a length that cannot follow", body: "ab", edit: input("insertText", "x", "abcdx|") },
    { name: "a caret before the text typed", body: "ab", edit: input("insertText", "xyz", "a|b") },
  ])("$name: read from the field", ({ body, edit }) => {
    expect(fieldEdit(body, edit)).toBeNull();
  });
});
