// One stretch of a text replaced by new text: what Tab, Shift-Tab and the
// body field's own edits do to it, and what a word count can follow.

export interface Replacement {
  from: number;
  to: number;
  insert: string;
}

export function applyEdit(text: string, edit: Replacement): string {
  return text.slice(0, edit.from) + edit.insert + text.slice(edit.to);
}
