// The codex body editor's keys and buttons, as pure rules: from the text and
// its selection to the stretch replaced and the selection after it. A rule
// that gives null leaves the key its usual meaning.

import { lineStarts } from "../../editor/indent";
import type { TextEdit } from "../../model/text-edit";

export const BULLET_GLYPHS = ["•", "▪", "★"] as const;
const INDENT = 4;

/** "•", "▪", "★", then round again. */
export function glyphForDepth(depth: number): string {
  return BULLET_GLYPHS[depth % BULLET_GLYPHS.length] ?? "•";
}

export function depthOfIndent(spaces: number): number {
  return Math.floor(spaces / INDENT);
}

/** A bullet line as the editor takes it: spaces, a glyph, then nothing or one space and the item. */
interface BulletLine {
  spaces: number;
  item: string;
  /** Spaces, glyph and the space after it when there is one. */
  prefixLength: number;
}

const EDITOR_BULLET = /^( *)[•▪★](?:$| ([^]*)$)/;

function readBullet(line: string): BulletLine | null {
  const match = EDITOR_BULLET.exec(line);
  if (!match) return null;
  const spaces = match[1]?.length ?? 0;
  const item = match[2];
  return { spaces, item: item ?? "", prefixLength: spaces + 1 + (item === undefined ? 0 : 1) };
}

function bulletPrefix(spaces: number): string {
  return " ".repeat(spaces) + glyphForDepth(depthOfIndent(spaces)) + " ";
}

interface Line {
  start: number;
  end: number;
  text: string;
}

function lineAt(text: string, at: number): Line {
  const start = text.lastIndexOf("\n", at - 1) + 1;
  const next = text.indexOf("\n", at);
  const end = next < 0 ? text.length : next;
  return { start, end, text: text.slice(start, end) };
}

function caretAt(from: number, to: number, insert: string, caret: number): TextEdit {
  return { from, to, insert, selectionStart: caret, selectionEnd: caret };
}

/** The "B" button and Ctrl/Cmd+B. */
export function toggleBold(text: string, start: number, end: number): TextEdit {
  if (start === end) return caretAt(start, end, "****", start + 2);
  const selected = text.slice(start, end);
  if (selected.length > 4 && selected.startsWith("**") && selected.endsWith("**")) {
    const inner = selected.slice(2, -2);
    return { from: start, to: end, insert: inner, selectionStart: start, selectionEnd: start + inner.length };
  }
  if (start >= 2 && text.slice(start - 2, start) === "**" && text.slice(end, end + 2) === "**") {
    return { from: start - 2, to: end + 2, insert: selected, selectionStart: start - 2, selectionEnd: end - 2 };
  }
  return { from: start, to: end, insert: `**${selected}**`, selectionStart: start + 2, selectionEnd: end + 2 };
}

/** Enter without Shift: continue the line's indentation and bullet, or end a list on an empty bullet. */
export function continueLine(text: string, start: number, end: number): TextEdit {
  const line = lineAt(text, start);
  const bullet = readBullet(line.text);
  if (bullet && bullet.item.trim() === "" && end <= line.end) return caretAt(line.start, line.end, "", line.start);
  const spaces = /^ */.exec(line.text)?.[0].length ?? 0;
  const insert = "\n" + (bullet ? bulletPrefix(spaces) : " ".repeat(spaces));
  return caretAt(start, end, insert, start + insert.length);
}

/** Tab (+1) or Shift+Tab (−1) on the bullet lines the selection touches; null when it touches none. */
export function shiftBullets(text: string, start: number, end: number, direction: 1 | -1): TextEdit | null {
  const starts = lineStarts(text, start, end);
  const from = starts[0] ?? 0;
  const to = lineAt(text, starts[starts.length - 1] ?? from).end;
  const lines = text.slice(from, to).split("\n");
  let touched = false;
  const rewritten = lines.map((line) => {
    const bullet = readBullet(line);
    if (!bullet) return line;
    touched = true;
    return bulletPrefix(Math.max(0, bullet.spaces + direction * INDENT)) + bullet.item;
  });
  if (!touched) return null;
  const insert = rewritten.join("\n");
  if (start !== end) return { from, to, insert, selectionStart: from, selectionEnd: from + insert.length };
  return caretAt(from, to, insert, Math.max(from, start + insert.length - (to - from)));
}

/** Backspace at or before the end of a bullet's prefix: outdent a level, or drop the bullet. */
export function backspaceBullet(text: string, start: number, end: number): TextEdit | null {
  if (start !== end) return null;
  const line = lineAt(text, start);
  const bullet = readBullet(line.text);
  if (!bullet || start - line.start > bullet.prefixLength) return null;
  const prefixEnd = line.start + bullet.prefixLength;
  if (bullet.spaces < INDENT) return caretAt(line.start, prefixEnd, "", line.start);
  const prefix = bulletPrefix(bullet.spaces - INDENT);
  return caretAt(line.start, prefixEnd, prefix, line.start + prefix.length);
}

/** The "• Bullet" button: the caret's line loses its bullet, or gains one for its indentation. */
export function toggleBullet(text: string, start: number): TextEdit {
  const line = lineAt(text, start);
  const bullet = readBullet(line.text);
  const spaces = /^ */.exec(line.text)?.[0].length ?? 0;
  const insert = bullet ? bullet.item : bulletPrefix(spaces) + line.text.slice(spaces);
  return caretAt(line.start, line.end, insert, line.start + insert.length);
}

export interface KeyPress {
  key: string;
  shift: boolean;
  /** Control or Command. */
  mod: boolean;
  alt: boolean;
}

/** What a key does to the body, or null for its usual meaning. */
export function bodyKeyEdit(text: string, start: number, end: number, press: KeyPress): TextEdit | null {
  const { key, shift, mod, alt } = press;
  if (alt) return null;
  if (mod) return key === "b" || key === "B" ? toggleBold(text, start, end) : null;
  switch (key) {
    case "Enter":
      return shift ? null : continueLine(text, start, end);
    case "Tab":
      return shiftBullets(text, start, end, shift ? -1 : 1);
    case "Backspace":
      return backspaceBullet(text, start, end);
    default:
      return null;
  }
}
