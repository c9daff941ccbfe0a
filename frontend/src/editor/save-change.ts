// Saving a document by the edit alone. A long chapter's whole text crossing
// the bridge on every save costs what the chapter costs; the stretch that
// changed since the last write costs what the edit costs. The backend applies
// it only to a file that still holds exactly that last write (its stamp), so
// whenever it refuses, or anything fails, the whole text is written instead.
import type { Replacement } from "../model/text-edit";

/** What a change write answers when it left the file alone. */
export const CHANGE_REFUSED = "";

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * How many units agree from one end, at most `most`, where `same(at,
 * length)` compares `length` units `at` units in. Stretches twice as long
 * each time are compared whole and natively until one differs, and that one
 * is halved down to the unit: a few dozen comparisons for a long chapter
 * instead of a walk through it.
 */
function agreeing(most: number, same: (at: number, length: number) => boolean): number {
  let n = 0;
  let step = 1;
  let growing = true;
  while (step > 0) {
    const length = Math.min(step, most - n);
    if (length > 0 && same(n, length)) {
      n += length;
      if (growing) step *= 2;
    } else {
      growing = false;
      step = Math.floor(step / 2);
    }
  }
  return n;
}

const agreeingStart = (a: string, b: string) =>
  agreeing(Math.min(a.length, b.length), (at, length) => a.slice(at, at + length) === b.slice(at, at + length));

const agreeingEnd = (a: string, b: string, most: number) =>
  agreeing(
    most,
    (at, length) => a.slice(a.length - at - length, a.length - at) === b.slice(b.length - at - length, b.length - at),
  );

/**
 * The one stretch of `before` that `after` replaces: everything between
 * their common beginning and common ending, widened so that it never starts
 * or ends between the halves of a surrogate pair.
 */
export function changeBetween(before: string, after: string): Replacement {
  let prefix = agreeingStart(before, after);
  if (prefix > 0 && isHighSurrogate(before.charCodeAt(prefix - 1))) prefix--;
  let suffix = agreeingEnd(before, after, Math.min(before.length, after.length) - prefix);
  if (suffix > 0 && isLowSurrogate(before.charCodeAt(before.length - suffix))) suffix--;
  return { from: prefix, to: before.length - suffix, insert: after.slice(prefix, after.length - suffix) };
}

export interface DocumentWrites {
  /** Writes the whole text; answers the stamp of what was written. */
  whole: (text: string) => Promise<string>;
  /** Applies the edit to the text stamped; answers the new stamp, or CHANGE_REFUSED. */
  change: (stamp: string, edit: Replacement) => Promise<string>;
}

/**
 * The write function of one open document. The first write is whole; each
 * later one sends the change since the last write that landed, and falls back
 * to a whole write at once when the change is refused or fails.
 */
export function changeSaver(writes: DocumentWrites): (text: string) => Promise<void> {
  let last: { text: string; stamp: string } | null = null;
  return async (text) => {
    const known = last;
    // Until this write lands, the file is not known to hold any text.
    last = null;
    if (known) {
      const stamp = await writes.change(known.stamp, changeBetween(known.text, text)).catch(() => CHANGE_REFUSED);
      if (stamp !== CHANGE_REFUSED) {
        last = { text, stamp };
        return;
      }
    }
    last = { text, stamp: await writes.whole(text) };
  };
}
