// One stretch of a text replaced by new text: what Tab, Shift-Tab, the
// codex body's list keys and the fields' own edits do to it, and what a word
// count can follow.

export interface Replacement {
  from: number;
  to: number;
  insert: string;
}

/** A replacement and where the selection goes after it. */
export interface TextEdit extends Replacement {
  selectionStart: number;
  selectionEnd: number;
}

export function applyEdit(text: string, edit: Replacement): string {
  return text.slice(0, edit.from) + edit.insert + text.slice(edit.to);
}
