// What an edit of the body field replaced, worked out from the edit's input
// event instead of reading the field's whole value: with a long chapter, that
// value is a new copy of the chapter on every keystroke, and collecting those
// copies stalls typing every few dozen keys.

import { applyEdit, type Replacement, type TextEdit } from "../model/text-edit";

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

/**
 * Makes an edit as the field's own, so that the field's undo takes it back,
 * and places the selection. Where the web view refuses, the field's text is
 * set instead (its undo then loses track) and false is returned: the caller
 * must take the new text itself, as no input event came.
 */
export function editField(field: HTMLTextAreaElement, edit: TextEdit): boolean {
  const expected = applyEdit(field.value, edit);
  field.setSelectionRange(edit.from, edit.to);
  const taken =
    edit.insert === ""
      ? edit.from === edit.to || document.execCommand("delete", false)
      : document.execCommand("insertText", false, edit.insert);
  const asOwnEdit = taken && field.value === expected;
  if (!asOwnEdit) field.value = expected;
  field.setSelectionRange(edit.selectionStart, edit.selectionEnd);
  return asOwnEdit;
}
