// What the segment overlay draws, as plain data: the body cut into lines (each
// keeping its line feed) and each line into pieces of sentence segments with
// their classes, plus the caret marker. Lines are drawn as blocks of their own
// so that a keystroke lays out one line again, not the whole chapter; a block
// that ends in a kept line feed wraps exactly as the field's text does.

import { activeSegment, caretOnEmptyLine, type Segment, splitSentences } from "./sentences";

export const WORD_JOINER = "\u2060";
export const ZERO_WIDTH_SPACE = "\u200B";

export type Piece = { text: string; className: string } | { marker: string };

export interface OverlayLine {
  /** The line's text, its line feed included. */
  text: string;
  pieces: Piece[];
}

export interface OverlayOptions {
  dimming: boolean;
  typewriter: boolean;
}

function segmentClass(index: number, active: number, dimming: boolean): string {
  if (!dimming) return "seg";
  return index === active ? "seg active" : "seg dim";
}

/**
 * The overlay's lines. With neither aid the text is one run per line; the
 * last line always ends with a zero-width space segment, so that a final
 * line feed gives the overlay the same height as the field.
 */
export function overlayLines(
  body: string,
  caret: number,
  { dimming, typewriter }: OverlayOptions,
  segments: readonly Segment[] = dimming || typewriter ? splitSentences(body) : [],
): OverlayLine[] {
  const cut = dimming || typewriter;
  const active = cut ? activeSegment(segments, caret) : -1;
  const activeRange = segments[active];
  const markerAt = typewriter && activeRange ? Math.min(Math.max(caret, activeRange.start), activeRange.end) : -1;
  const marker: Piece = { marker: markerAt >= 0 && caretOnEmptyLine(body, markerAt) ? WORD_JOINER : "" };

  const lines: OverlayLine[] = [];
  let segment = 0;
  let lineStart = 0;
  for (;;) {
    const feed = body.indexOf("\n", lineStart);
    const last = feed < 0;
    const lineEnd = last ? body.length : feed + 1;
    const pieces: Piece[] = [];
    const add = (from: number, to: number, className: string) => {
      if (to > from) pieces.push({ text: body.slice(from, to), className });
    };
    if (!cut) {
      add(lineStart, lineEnd, "");
    } else {
      while ((segments[segment]?.end ?? Infinity) <= lineStart && segment < segments.length - 1) segment++;
      for (let i = segment; i < segments.length; i++) {
        const range = segments[i];
        if (!range || range.start >= lineEnd) break;
        const from = Math.max(range.start, lineStart);
        const to = Math.min(range.end, lineEnd);
        const className = segmentClass(i, active, dimming);
        // The marker belongs to the line it stands on: a position just after a
        // line feed is the start of the next line.
        if (i === active && markerAt >= from && (markerAt < to || (last && markerAt === to))) {
          add(from, markerAt, className);
          pieces.push(marker);
          add(markerAt, to, className);
        } else {
          add(from, to, className);
        }
      }
      if (last && pieces.length === 0 && markerAt === body.length) pieces.push(marker);
    }
    if (last) pieces.push({ text: ZERO_WIDTH_SPACE, className: "seg" });
    lines.push({ text: body.slice(lineStart, lineEnd), pieces });
    if (last) return lines;
    lineStart = lineEnd;
  }
}

/** Whether two lines draw the same. */
export function samePieces(a: readonly Piece[], b: readonly Piece[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((piece, i) => {
    const other = b[i];
    if (!other) return false;
    if ("marker" in piece) return "marker" in other && other.marker === piece.marker;
    return !("marker" in other) && other.text === piece.text && other.className === piece.className;
  });
}

/**
 * Keys for the overlay's lines that stay with a line while the lines before
 * or after it change, so that typing redraws only the lines it touched.
 * Lines equal to the last call's at the start or the end keep their keys;
 * the changed lines between take the keys of the lines they replace, so that
 * they are redrawn in place, and new ones when there are more of them.
 */
export class LineKeys {
  private texts: readonly string[] = [];
  private keys: number[] = [];
  private next = 0;

  keysFor(texts: readonly string[]): number[] {
    const before = this.texts;
    let head = 0;
    while (head < texts.length && head < before.length && texts[head] === before[head]) head++;
    let tail = 0;
    while (
      tail < texts.length - head &&
      tail < before.length - head &&
      texts[texts.length - 1 - tail] === before[before.length - 1 - tail]
    ) {
      tail++;
    }
    const keys = this.keys.slice(0, head);
    const replaced = before.length - tail - head;
    for (let i = 0; i < texts.length - tail - head; i++) {
      keys.push(i < replaced ? (this.keys[head + i] ?? this.next++) : this.next++);
    }
    keys.push(...this.keys.slice(this.keys.length - tail));
    this.texts = texts;
    this.keys = keys;
    return keys;
  }
}
