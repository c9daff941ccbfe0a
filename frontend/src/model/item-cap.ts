// A board file may hold millions of items; parsing all of them would hold
// the page for seconds before the cap could refuse them. So the text is
// scanned first and cut after the cap's last item, and only that prefix,
// closed again, is parsed.

/** A board file holding more items than this (list elements of any kind, at any depth) is read only in part. */
export const BOARD_ITEM_CAP = 20_000;

export interface CappedText {
  /** The text whole, or its prefix up to the cap's last item with its open lists and objects closed. */
  text: string;
  /** Whether items past the cap were cut off. */
  partial: boolean;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

const isBlank = (code: number) => code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09;

/** The index of the quote closing the string that opens at `start`, or -1. */
function stringEnd(text: string, start: number): number {
  let end = text.indexOf('"', start + 1);
  while (end !== -1) {
    let backslashes = 0;
    while (text.charCodeAt(end - 1 - backslashes) === BACKSLASH) backslashes++;
    if (backslashes % 2 === 0) return end;
    end = text.indexOf('"', end + 1);
  }
  return -1;
}

/** The text cut at `at`, with every list and object still open there closed. */
function closedPrefix(text: string, at: number, open: number[]): string {
  const closers = open.map((code) => (code === OPEN_LIST ? "]" : "}")).reverse();
  return text.slice(0, at) + closers.join("");
}

/**
 * The text, or its prefix holding the first `cap` items. Text that is no
 * JSON is passed on as it is, for the parser to refuse.
 */
export function cutAtItemCap(text: string, cap = BOARD_ITEM_CAP): CappedText {
  const open: number[] = [];
  let items = 0;
  let listJustOpened = false;
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at);
    if (isBlank(code)) continue;
    const startsItem = (listJustOpened && code !== CLOSE_LIST) || (code === COMMA && open.at(-1) === OPEN_LIST);
    listJustOpened = false;
    if (startsItem && ++items > cap) return { text: closedPrefix(text, at, open), partial: true };
    if (code === QUOTE) {
      at = stringEnd(text, at);
      if (at === -1) break;
    } else if (code === OPEN_LIST || code === OPEN_OBJECT) {
      open.push(code);
      listJustOpened = code === OPEN_LIST;
    } else if (code === CLOSE_LIST || code === CLOSE_OBJECT) {
      open.pop();
    }
  }
  return { text, partial: false };
}
