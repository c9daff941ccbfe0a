// Edits made in a text area as the text area's own.

import { applyEdit, type TextEdit } from "../model/text-edit";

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
