// One stretch of the body replaced by new text: what Tab, Shift-Tab and the
// field's own edits do to it.

export interface Replacement {
  from: number;
  to: number;
  insert: string;
}

export function applyEdit(text: string, edit: Replacement): string {
  return text.slice(0, edit.from) + edit.insert + text.slice(edit.to);
}
