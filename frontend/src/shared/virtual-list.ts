// The arithmetic of a long list that mounts only the rows on screen: where
// each row starts, which rows meet the visible band, and the empty heights
// that stand in for the rest. Heights are learnt from the rows drawn: rows of
// one kind are taken to be as tall as the first one measured, and a row that
// is not keeps its own height.

/** Rows [first, last). */
export interface Range {
  first: number;
  last: number;
}

/** Consecutive rows [from, to) to mount, after an empty height of `gap`. */
export interface Run {
  from: number;
  to: number;
  gap: number;
}

export interface Runs {
  runs: Run[];
  /** The empty height after the last run. */
  tail: number;
}

/** Where each row starts: starts[i] is the height of the rows before row i; starts[count], the whole height. */
export function rowStarts(count: number, heightOf: (index: number) => number): Float64Array {
  const starts = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) starts[i + 1] = (starts[i] ?? 0) + heightOf(i);
  return starts;
}

/** How many entries of the ascending `starts` lie below `y`, or at it too when `atToo`. */
function countBelow(starts: ArrayLike<number>, y: number, atToo: boolean): number {
  let low = 0;
  let high = starts.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    const at = starts[middle] ?? 0;
    if (at < y || (atToo && at === y)) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The rows that meet the band [top, bottom) of the list, widened by `overscan` rows on either side. */
export function visibleRange(starts: ArrayLike<number>, top: number, bottom: number, overscan: number): Range {
  const count = starts.length - 1;
  // A row ending at or above the top is out, and so is one starting at or below the bottom.
  const first = Math.max(0, countBelow(starts, top, true) - 1);
  const last = Math.min(count, countBelow(starts, bottom, false));
  return { first: Math.max(0, Math.min(first, last) - overscan), last: Math.min(count, last + overscan) };
}

/** The rows to mount: the range and the pinned rows outside it, each stretch after the height it skips. */
export function mountedRuns(starts: ArrayLike<number>, range: Range, pinned: readonly number[]): Runs {
  const count = starts.length - 1;
  const stretches: [number, number][] = [];
  const last = Math.min(range.last, count);
  if (range.first < last) stretches.push([range.first, last]);
  for (const index of pinned) {
    if (Number.isInteger(index) && index >= 0 && index < count) stretches.push([index, index + 1]);
  }
  stretches.sort((a, b) => a[0] - b[0]);
  const runs: Run[] = [];
  let end = 0;
  for (const [from, to] of stretches) {
    const previous = runs[runs.length - 1];
    if (previous && from <= previous.to) {
      previous.to = Math.max(previous.to, to);
    } else {
      runs.push({ from, to, gap: (starts[from] ?? 0) - (starts[end] ?? 0) });
    }
    end = runs[runs.length - 1]?.to ?? end;
  }
  return { runs, tail: (starts[count] ?? 0) - (starts[end] ?? 0) };
}

/** Where the band's top must go for row `index` to show whole (its top, when it is taller); null when it shows. */
export function scrollToShow(starts: ArrayLike<number>, index: number, top: number, bottom: number): number | null {
  const rowTop = starts[index];
  const rowBottom = starts[index + 1];
  if (rowTop === undefined || rowBottom === undefined) return null;
  if (rowTop < top || rowBottom - rowTop > bottom - top) return rowTop;
  if (rowBottom > bottom) return rowBottom - (bottom - top);
  return null;
}

/** Heights learnt so far: one per kind of row, and each row's own where it differs. */
export interface Heights {
  byKind: ReadonlyMap<string, number>;
  byKey: ReadonlyMap<string, number>;
}

export interface Measured {
  key: string;
  kind: string;
  height: number;
}

// Sub-pixel differences come and go with rounding; they move nothing.
const differs = (a: number, b: number) => Math.abs(a - b) > 0.5;

/** The heights after measuring some rows, or null when they tell nothing new. */
export function learnHeights(known: Heights, measured: readonly Measured[]): Heights | null {
  const byKind = new Map(known.byKind);
  const byKey = new Map(known.byKey);
  let changed = false;
  for (const { key, kind, height } of measured) {
    const kindHeight = byKind.get(kind);
    if (kindHeight === undefined) {
      byKind.set(kind, height);
      changed = true;
    }
    const own = differs(height, kindHeight ?? height) ? height : undefined;
    const held = byKey.get(key);
    if (own === undefined ? held === undefined : held !== undefined && !differs(own, held)) continue;
    if (own === undefined) byKey.delete(key);
    else byKey.set(key, own);
    changed = true;
  }
  return changed ? { byKind, byKey } : null;
}

/** A row's height as learnt: its own, its kind's, or the guess for rows not seen yet. */
export function heightOf(heights: Heights, key: string, kind: string, guess: number): number {
  return heights.byKey.get(key) ?? heights.byKind.get(kind) ?? guess;
}
