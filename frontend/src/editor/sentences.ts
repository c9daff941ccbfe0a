// Sentence segments of a body: the ranges the overlay draws and fades.

import { isSpace } from "../model/document";

export interface Segment {
  start: number;
  end: number;
}

const LINE_FEED = 0x0a;

// Characters that may follow a sentence end and still belong to it.
const CLOSERS = new Set([".", "!", "?", '"', "'", ")", "]", "\u201D", "\u2019"].map((c) => c.charCodeAt(0)));

function isSentenceEnd(code: number): boolean {
  return code === 0x2e || code === 0x21 || code === 0x3f;
}

function skipSpaceInLine(text: string, at: number): number {
  while (at < text.length && text.charCodeAt(at) !== LINE_FEED && isSpace(text.charCodeAt(at))) at++;
  return at;
}

/**
 * The end of the segment that begins at `from`: after a sentence end with its
 * closing marks and trailing space (and one line feed), or after a line feed
 * and the next line's indentation; the text's length when neither comes.
 */
export function segmentEnd(text: string, from: number): number {
  for (let at = from; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (isSentenceEnd(code)) {
      let end = at + 1;
      while (end < text.length && CLOSERS.has(text.charCodeAt(end))) end++;
      end = skipSpaceInLine(text, end);
      return end < text.length && text.charCodeAt(end) === LINE_FEED ? end + 1 : end;
    }
    if (code === LINE_FEED) return skipSpaceInLine(text, at + 1);
  }
  return text.length;
}

/** Ranges covering the text in order without gaps; one empty range for an empty text. */
export function splitSentences(text: string): Segment[] {
  const segments: Segment[] = [];
  let start = 0;
  do {
    const end = segmentEnd(text, start);
    segments.push({ start, end });
    start = end;
  } while (start < text.length);
  return segments;
}

/**
 * The index of the segment holding caret position `p`: start <= p < end, or the
 * last segment when p is at or beyond its end.
 */
export function activeSegment(segments: readonly Segment[], p: number): number {
  let low = 0;
  let high = segments.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((segments[mid]?.start ?? 0) <= p) low = mid;
    else high = mid - 1;
  }
  return low;
}

/** Whether the caret stands on an empty line: line starts before it and ends after it. */
export function caretOnEmptyLine(text: string, p: number): boolean {
  const atLineStart = p === 0 || text.charCodeAt(p - 1) === LINE_FEED;
  const atLineEnd = p >= text.length || text.charCodeAt(p) === LINE_FEED;
  return atLineStart && atLineEnd;
}
