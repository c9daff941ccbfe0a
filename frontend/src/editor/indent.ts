// Tab and Shift-Tab in the body: which text replaces which range, and where
// the selection goes afterwards.

import type { TextEdit } from "../model/text-edit";

/**
 * The starts of the lines a selection concerns: from the line holding its start
 * to its end, a line that begins exactly at the end included.
 */
export function lineStarts(text: string, start: number, end: number): number[] {
  const first = text.lastIndexOf("\n", start - 1) + 1;
  const starts = [first];
  for (let at = text.indexOf("\n", first); at >= 0 && at < end; at = text.indexOf("\n", at + 1)) {
    starts.push(at + 1);
  }
  return starts;
}

/** One tab, or up to four spaces, at the start of a line. */
function outdentWidth(text: string, lineStart: number): number {
  if (text[lineStart] === "\t") return 1;
  let spaces = 0;
  while (spaces < 4 && text[lineStart + spaces] === " ") spaces++;
  return spaces;
}

export function indentEdit(text: string, start: number, end: number): TextEdit {
  if (start === end) return { from: start, to: start, insert: "\t", selectionStart: start + 1, selectionEnd: start + 1 };
  const starts = lineStarts(text, start, end);
  const from = starts[0] ?? 0;
  let insert = "";
  let copied = from;
  for (const lineStart of starts) {
    insert += text.slice(copied, lineStart) + "\t";
    copied = lineStart;
  }
  insert += text.slice(copied, end);
  return { from, to: end, insert, selectionStart: start + 1, selectionEnd: end + starts.length };
}

/** Shift-Tab: null when no line had anything to remove. */
export function outdentEdit(text: string, start: number, end: number): TextEdit | null {
  const starts = lineStarts(text, start, end);
  const widths = starts.map((lineStart) => outdentWidth(text, lineStart));
  if (widths.every((width) => width === 0)) return null;
  const from = starts[0] ?? 0;
  const lastStart = starts[starts.length - 1] ?? from;
  const to = Math.max(end, lastStart + (widths[widths.length - 1] ?? 0));
  // A position moves left by what was removed before it, a position inside a
  // removed run going to that line's start.
  const moved = (p: number) =>
    starts.reduce((shift, lineStart, i) => shift + Math.min(widths[i] ?? 0, Math.max(0, p - lineStart)), 0);
  let insert = "";
  let copied = from;
  starts.forEach((lineStart, i) => {
    insert += text.slice(copied, lineStart);
    copied = lineStart + (widths[i] ?? 0);
  });
  insert += text.slice(copied, to);
  return { from, to, insert, selectionStart: start - moved(start), selectionEnd: end - moved(end) };
}
