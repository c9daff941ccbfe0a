// What the segment overlay draws, as plain data: the body cut into lines (each
// keeping its line feed) and each line into pieces of sentence segments with
// their classes, plus the caret marker. Lines are drawn as blocks of their own
// so that a keystroke lays out one line again, not the whole chapter; a block
// that ends in a kept line feed wraps exactly as the field's text does.

import { activeSegment, caretOnEmptyLine, type Segment, segmentEnd, splitSentences } from "./sentences";
import type { Replacement } from "../model/text-edit";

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

// A segment's classes: plain, or with dimming the caret's one and the faded ones.
const SEGMENT = "seg";
const ACTIVE_SEGMENT = "seg active";
const DIM_SEGMENT = "seg dim";

function segmentClass(index: number, active: number, dimming: boolean): string {
  if (!dimming) return SEGMENT;
  return index === active ? ACTIVE_SEGMENT : DIM_SEGMENT;
}

// What the lines are drawn with besides the text: the aids, the active
// segment and where the caret marker stands (-1 for none).
interface View {
  cut: boolean;
  dimming: boolean;
  active: number;
  markerAt: number;
  marker: Piece;
}

function viewOf(body: string, caret: number, { dimming, typewriter }: OverlayOptions, segments: readonly Segment[]): View {
  const cut = dimming || typewriter;
  const active = cut ? activeSegment(segments, caret) : -1;
  const range = segments[active];
  const markerAt = typewriter && range ? Math.min(Math.max(caret, range.start), range.end) : -1;
  const marker: Piece = { marker: markerAt >= 0 && caretOnEmptyLine(body, markerAt) ? WORD_JOINER : "" };
  return { cut, dimming, active, markerAt, marker };
}

function buildLine(
  body: string,
  segments: readonly Segment[],
  view: View,
  lineStart: number,
  lineEnd: number,
  last: boolean,
): OverlayLine {
  const pieces: Piece[] = [];
  const add = (from: number, to: number, className: string) => {
    if (to > from) pieces.push({ text: body.slice(from, to), className });
  };
  if (!view.cut) {
    add(lineStart, lineEnd, "");
  } else {
    const { active, markerAt, marker, dimming } = view;
    for (let i = activeSegment(segments, lineStart); i < segments.length; i++) {
      const range = segments[i];
      if (!range || range.start > lineEnd || (range.start === lineEnd && !last)) break;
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
  }
  if (last) pieces.push({ text: ZERO_WIDTH_SPACE, className: SEGMENT });
  return { text: body.slice(lineStart, lineEnd), pieces };
}

/** Where each line starts: after every line feed, and at 0. */
function lineStartsOf(body: string): number[] {
  const starts = [0];
  for (let at = body.indexOf("\n"); at >= 0; at = body.indexOf("\n", at + 1)) starts.push(at + 1);
  return starts;
}

/**
 * The line starts of `after`, from those of `before` and how much of both is
 * the same at the start and the end: only the changed stretch is scanned.
 */
function shiftedLineStarts(before: readonly number[], beforeLength: number, after: string, prefix: number, suffix: number): number[] {
  const kept = lineOf(before, prefix) + 1;
  const starts = before.slice(0, kept);
  const changedEnd = after.length - suffix;
  for (let at = after.indexOf("\n", prefix); at >= 0 && at < changedEnd; at = after.indexOf("\n", at + 1)) starts.push(at + 1);
  const delta = after.length - beforeLength;
  for (let i = kept; i < before.length; i++) {
    const start = before[i] ?? 0;
    if (start > beforeLength - suffix) starts.push(start + delta);
  }
  return starts;
}

/** The index of the line holding position `p`. */
function lineOf(starts: readonly number[], p: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if ((starts[mid] ?? 0) <= p) low = mid;
    else high = mid - 1;
  }
  return low;
}

const CHUNK = 256;

/** The length of the longest common beginning of a and b. */
export function commonPrefix(a: string, b: string): number {
  const most = Math.min(a.length, b.length);
  let n = 0;
  // Whole chunks are compared natively; the differing one character by character.
  while (n + CHUNK <= most && a.slice(n, n + CHUNK) === b.slice(n, n + CHUNK)) n += CHUNK;
  while (n < most && a.charCodeAt(n) === b.charCodeAt(n)) n++;
  return n;
}

/** The length of the longest common ending of a and b, at most `most`. */
export function commonSuffix(a: string, b: string, most: number): number {
  let n = 0;
  while (n + CHUNK <= most && a.slice(a.length - n - CHUNK, a.length - n) === b.slice(b.length - n - CHUNK, b.length - n)) {
    n += CHUNK;
  }
  while (n < most && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) n++;
  return n;
}

/**
 * The sentence segments of `after`, given those of `before` and how much of
 * both is the same at the start (`prefix`) and at the end (`suffix`): the
 * segments before the change are kept, the text is scanned again from there
 * until a segment ends where one ended before the change, and the rest are
 * the old ones moved. `from` and `to` bound what was scanned again.
 */
export function resplitSentences(
  before: string,
  segments: readonly Segment[],
  after: string,
  prefix: number,
  suffix: number,
): { segments: Segment[]; from: number; to: number } {
  // A segment's end was decided by looking at the character just after it,
  // so only segments ending before the change are surely the same.
  let keep = 0;
  let high = segments.length;
  while (keep < high) {
    const mid = (keep + high) >> 1;
    if ((segments[mid]?.end ?? 0) < prefix) keep = mid + 1;
    else high = mid;
  }
  const out = segments.slice(0, keep);
  const from = out[keep - 1]?.end ?? 0;
  const delta = after.length - before.length;
  const changedEnd = after.length - suffix;
  let old = keep;
  for (let start = from; start < after.length; ) {
    const end = segmentEnd(after, start);
    out.push({ start, end });
    start = end;
    const oldStart = end - delta;
    if (end < changedEnd || oldStart >= before.length) continue;
    while (old < segments.length && (segments[old]?.start ?? 0) < oldStart) old++;
    if (old < segments.length && segments[old]?.start === oldStart) {
      for (let i = old; i < segments.length; i++) {
        const moved = segments[i];
        if (moved) out.push({ start: moved.start + delta, end: moved.end + delta });
      }
      return { segments: out, from, to: end };
    }
  }
  if (out.length === 0) out.push({ start: 0, end: 0 });
  return { segments: out, from, to: after.length };
}

/**
 * What decides the fades of one drawing: the segment the caret was in (where
 * it now stands in the text) and the stretch just edited.
 */
export interface FadeRule {
  left: Segment;
  edited: Segment;
}

/** Whether the ranges together cover [start, end). */
function covered(ranges: readonly Segment[], start: number, end: number): boolean {
  let at = start;
  for (const range of [...ranges].sort((a, b) => a.start - b.start)) {
    if (range.start <= at && range.end > at) at = range.end;
  }
  return at >= end;
}

/**
 * How a piece drawn over [start, end) with this class fades: a faded piece of
 * the segment the caret left fades out; an active piece fades in unless all
 * of it was in that segment (lit already) or is text just typed (new).
 */
export function pieceFade(rule: FadeRule | null, start: number, end: number, className: string): "in" | "out" | null {
  if (!rule) return null;
  if (className === DIM_SEGMENT) return covered([rule.left], start, end) ? "out" : null;
  if (className !== ACTIVE_SEGMENT) return null;
  return covered([rule.left, rule.edited], start, end) ? null : "in";
}

export interface OverlayDrawing {
  /**
   * Line `i`, made when first asked for: a chapter's lines far from view are
   * not made until they are drawn. With neither aid a line is one run; the
   * last line always ends with a zero-width space segment, so that a final
   * line feed gives the overlay the same height as the field.
   */
  line: (i: number) => OverlayLine;
  /** One per line, each staying with its line from drawing to drawing. */
  keys: number[];
  /** Where each line starts in the body. */
  starts: number[];
  /** Null when nothing fades: a drawing afresh, or no dimming. */
  fades: FadeRule | null;
}

interface Drawn {
  body: string;
  options: OverlayOptions;
  segments: Segment[];
  starts: number[];
  view: View;
  /** The lines made so far; the others are made from the body, segments and view above when asked for. */
  lines: (OverlayLine | undefined)[];
  keys: number[];
}

/** Line `i` of a drawing, made and kept the first time it is asked for. */
function lineOfDrawing(drawn: Drawn, i: number): OverlayLine {
  const known = drawn.lines[i];
  if (known) return known;
  const { body, segments, view, starts } = drawn;
  const next = starts[i + 1];
  const made = buildLine(body, segments, view, starts[i] ?? 0, next ?? body.length, next === undefined);
  drawn.lines[i] = made;
  return made;
}

/**
 * The overlay's lines kept from one keystroke to the next: only the lines
 * whose text, segments, fading or marker changed are made again; the others
 * are the same objects as before, and each line has a key that stays with it
 * (a changed line takes the key of the line it replaces, so that it is
 * redrawn in place).
 */
export class OverlayModel {
  private drawn: Drawn | null = null;
  private nextKey = 0;

  /**
   * `change`, when given, is the edit that made `body` from the last body
   * drawn, so that the unchanged ends need not be looked for.
   */
  update(body: string, caret: number, options: OverlayOptions, change: Replacement | null = null): OverlayDrawing {
    const was = this.drawn;
    const cut = options.dimming || options.typewriter;
    if (!was || was.options.dimming !== options.dimming || was.options.typewriter !== options.typewriter) {
      const segments = cut ? splitSentences(body) : [];
      const starts = lineStartsOf(body);
      const keys = starts.map(() => this.nextKey++);
      const lines = starts.map(() => undefined);
      const drawn: Drawn = { body, options, segments, starts, view: viewOf(body, caret, options, segments), lines, keys };
      this.drawn = drawn;
      return { line: (i) => lineOfDrawing(drawn, i), keys, starts, fades: null };
    }

    const before = was.body;
    const known = change && before.length - (change.to - change.from) + change.insert.length === body.length;
    const prefix = known ? change.from : body === before ? body.length : commonPrefix(before, body);
    const suffix = known ? before.length - change.to : commonSuffix(before, body, Math.min(before.length, body.length) - prefix);
    const delta = body.length - before.length;
    const same = prefix === before.length && prefix === body.length;
    const resplit = same
      ? { segments: was.segments, from: body.length, to: body.length }
      : cut
        ? resplitSentences(before, was.segments, body, prefix, suffix)
        : { segments: [], from: prefix, to: body.length - suffix };
    const { segments } = resplit;
    const starts = same ? was.starts : shiftedLineStarts(was.starts, before.length, body, prefix, suffix);
    const view = viewOf(body, caret, options, segments);

    // Where the drawing may differ, as ranges of positions in the new text:
    // what was scanned again, and the old and new active segment (whose ends
    // the marker never leaves).
    const moved = (p: number) => (p <= prefix ? p : p >= before.length - suffix ? p + delta : prefix);
    const dirty: [number, number][] = [[resplit.from, resplit.to]];
    const oldActive = was.segments[was.view.active];
    const left = oldActive && { start: moved(oldActive.start), end: moved(oldActive.end) };
    if (left) dirty.push([left.start, left.end]);
    const newActive = segments[view.active];
    if (newActive) dirty.push([newActive.start, newActive.end]);

    // Lines before the first changed one and after the last are the same text.
    const firstChanged = same ? starts.length : lineOf(starts, prefix);
    const lastChanged = same ? -1 : lineOf(starts, body.length - suffix);
    const lastChangedBefore = same ? -1 : lineOf(was.starts, before.length - suffix);
    const shift = was.starts.length - starts.length;

    // A line changed is made again when next asked for.
    const lines: (OverlayLine | undefined)[] = [];
    const keys: number[] = [];
    for (let i = 0; i < starts.length; i++) {
      const lineStart = starts[i] ?? 0;
      const next = starts[i + 1];
      const oldIndex = i < firstChanged ? i : i > lastChanged ? i + shift : -1;
      const touched = dirty.some(([a, b]) => a < (next ?? body.length + 1) && b >= lineStart);
      lines.push(oldIndex >= 0 && !touched ? was.lines[oldIndex] : undefined);
      // A changed line takes the key of the old line at its place, if that changed too.
      const key = oldIndex >= 0 ? was.keys[oldIndex] : i <= lastChangedBefore ? was.keys[i] : undefined;
      keys.push(key ?? this.nextKey++);
    }
    const drawn: Drawn = { body, options, segments, starts, view, lines, keys };
    this.drawn = drawn;
    const edited = { start: prefix, end: body.length - suffix };
    return { line: (i) => lineOfDrawing(drawn, i), keys, starts, fades: options.dimming && left ? { left, edited } : null };
  }
}

/** The largest number of lines in one block of the overlay when it has no blocks to follow. */
export const MAX_CHUNK_LINES = 64;

/** A run of lines, [from, to). */
export interface LineSpan {
  from: number;
  to: number;
}

/**
 * The overlay's lines cut into blocks holding as many lines as the field's
 * blocks do, so that each block of the overlay wraps and measures exactly
 * as the field's block beside it; lines the counts leave over go to the
 * last block. Without counts, blocks of MAX_CHUNK_LINES.
 */
export function lineSpans(counts: readonly number[], total: number): LineSpan[] {
  const sizes = counts.length > 0 ? counts : Array.from({ length: Math.ceil(total / MAX_CHUNK_LINES) }, () => MAX_CHUNK_LINES);
  const spans: LineSpan[] = [];
  let from = 0;
  for (const count of sizes) {
    if (from >= total) break;
    const to = Math.min(total, from + count);
    spans.push({ from, to });
    from = to;
  }
  const last = spans[spans.length - 1];
  if (last) last.to = total;
  return spans;
}
