// The body as the body field holds it: blocks of lines, the text being the
// blocks' texts joined by line feeds. Positions are offsets into that text,
// so a position is a block and an offset into it.

import type { Replacement } from "../model/text-edit";
import { commonPrefix, commonSuffix } from "./overlay";

/** Where block `index` starts in the text (the text's length plus one past the last). */
export function blockStart(texts: readonly string[], index: number): number {
  let at = 0;
  for (let i = 0; i < index && i < texts.length; i++) at += (texts[i]?.length ?? 0) + 1;
  return at;
}

/** The block holding `position` and the offset into it; a line feed's position is the end of its block. */
export function blockAt(texts: readonly string[], position: number): { index: number; offset: number } {
  let start = 0;
  for (let index = 0; index < texts.length; index++) {
    const length = texts[index]?.length ?? 0;
    if (position <= start + length || index === texts.length - 1) {
      return { index, offset: Math.max(0, Math.min(position - start, length)) };
    }
    start += length + 1;
  }
  return { index: 0, offset: 0 };
}

/**
 * The stretch of the text that changes when blocks [from, to) are replaced by
 * blocks holding `replacement`: only what differs, so that the overlay knows
 * where in a line the writer typed (the sentence left behind fades by it).
 */
export function blockEdit(texts: readonly string[], from: number, to: number, replacement: readonly string[]): Replacement {
  const total = blockStart(texts, texts.length) - 1;
  const inserted = replacement.join("\n");
  if (replacement.length === 0 && from === 0 && to >= texts.length) return { from: 0, to: Math.max(0, total), insert: "" };
  if (to > from && replacement.length > 0) {
    const start = blockStart(texts, from);
    const replaced = texts.slice(from, to).join("\n");
    const same = commonPrefix(replaced, inserted);
    const sameEnd = commonSuffix(replaced, inserted, Math.min(replaced.length, inserted.length) - same);
    return { from: start + same, to: start + replaced.length - sameEnd, insert: inserted.slice(same, inserted.length - sameEnd) };
  }
  // Blocks only removed: with the line feed after them, or the one before
  // the last ones.
  if (replacement.length === 0) {
    return to < texts.length
      ? { from: blockStart(texts, from), to: blockStart(texts, to), insert: "" }
      : { from: blockStart(texts, from) - 1, to: total, insert: "" };
  }
  // Blocks only added: before block `from`, or after the last one.
  if (from < texts.length) {
    const start = blockStart(texts, from);
    return { from: start, to: start, insert: inserted + "\n" };
  }
  return { from: total, to: total, insert: "\n" + inserted };
}

/** Text from outside (pasted, dropped) with its line ends as line feeds. */
export function plainText(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

/** How a field wraps its lines, for guessing the height of a block not laid out. */
export interface Wrapping {
  /** Characters that fit on one row, on average. */
  charactersPerRow: number;
  rowHeight: number;
}

/**
 * The height a block of `lines` would take if laid out: each line at least
 * one row, a long one as many rows as its characters fill. Only a guess for
 * blocks far from view; the page remembers a block's real height once drawn.
 */
export function estimatedHeight(lines: readonly string[], { charactersPerRow, rowHeight }: Wrapping): number {
  const perRow = Math.max(1, charactersPerRow);
  let rows = 0;
  for (const line of lines) rows += Math.max(1, Math.ceil(line.length / perRow));
  return rows * rowHeight;
}

/**
 * How many lines each block of a text's `lines` holds: at most `most`, and no
 * more once the block's characters have reached `characters` (a line is
 * never cut), so that a block of long paragraphs stays about a screenful
 * and opening a chapter lays out little more than it shows.
 */
export function blockSizes(lines: readonly string[], most: number, characters: number): number[] {
  const sizes: number[] = [];
  let count = 0;
  let filled = 0;
  for (const line of lines) {
    count++;
    filled += line.length + 1;
    if (count < most && filled < characters) continue;
    sizes.push(count);
    count = 0;
    filled = 0;
  }
  if (count > 0 || sizes.length === 0) sizes.push(count);
  return sizes;
}
