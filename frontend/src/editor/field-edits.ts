// What an edit of the body field replaced, worked out from the edit's input
// event instead of reading the field's whole value: with a long chapter, that
// value is a new copy of the chapter on every keystroke, and collecting those
// copies stalls typing every few dozen keys.

import type { Replacement } from "../model/text-edit";

/** What the field tells after an edit, without reading its value. */
export interface FieldInput {
  inputType: string;
  data: string | null;
  /** The field's text length after the edit. */
  length: number;
  selectionStart: number;
  selectionEnd: number;
}

// Characters the field may store otherwise than typed (a carriage return
// becomes a line feed), so that an edit holding one is read from the field.
const ALTERED = /[\0-\x08\x0B-\x1F\x7F]/;

/** The text an edit of this kind puts in, when the event alone tells it. */
function insertedText({ inputType, data }: FieldInput): string | null {
  if (inputType === "insertText") return data !== null && !ALTERED.test(data) ? data : null;
  if (inputType === "insertLineBreak" || inputType === "insertParagraph") return "\n";
  if (inputType.startsWith("delete") && inputType !== "deleteByDrag") return "";
  return null;
}

/**
 * The stretch of `body` the edit the field reports replaced, or null when the
 * edit cannot be told for certain (pasting, undo, a spelling correction,
 * composed input…), and the field's value must be read. Typing, a new line
 * and deleting replace one stretch of the text and leave the caret just after
 * what they put in; the field's new length and caret then say which stretch.
 */
export function fieldEdit(body: string, input: FieldInput): Replacement | null {
  const insert = insertedText(input);
  if (insert === null || input.selectionStart !== input.selectionEnd) return null;
  const from = input.selectionStart - insert.length;
  const to = from + body.length - input.length + insert.length;
  if (from < 0 || to < from || to > body.length) return null;
  return { from, to, insert };
}
