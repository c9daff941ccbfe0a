// Finding a query in one text by the backend's rules (its table of cases is
// shared): canonically equivalent forms alike, case folded with the Turkish
// dotted and dotless i as plain i, accents ignored unless asked for, and every
// match whole characters of the text as written. Texts are folded one
// character (a base with the marks that follow it) at a time, so a match that
// starts and ends between folded characters maps back to whole written ones.

import { trimSpace } from "../model/document";
import type { FindRequest, SearchOptions } from "../model/find";

/** A span of the written text, in UTF-16 units. */
export interface TextSpan {
  at: number;
  length: number;
}

/** Marks beyond this many after one base start a character of their own, as in the backend. */
const MAX_CODE_POINTS_PER_CHARACTER = 32;

// A mark, or a Hangul vowel or final jamo, which composes with what comes before.
const continuesCharacter = /^[\p{M}\u1161-\u1175\u11a8-\u11c2]/u;
const wordCharacter = /^[\p{L}\p{M}\p{Nd}]/u;
const nonAscii = /[^\x00-\x7f]/g;
const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
const turkishI = /[\u0130\u0131]/g;
const nonspacingMark = /\p{Mn}/gu;

/**
 * Where folded and written offsets stop moving together: from `folded` on, an
 * offset maps to `written` plus the distance; inside a character that folded
 * into several code points it maps to that character's start.
 */
interface Anchor {
  folded: number;
  written: number;
  inside: boolean;
}

interface FoldedText {
  text: string;
  anchors: Anchor[];
}

function codePointCount(text: string): number {
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0xdc00 || unit > 0xdfff || i === 0 || !isHighSurrogate(text.charCodeAt(i - 1))) count++;
  }
  return count;
}

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function foldCharacter(character: string, options: SearchOptions): string {
  let text = character.replace(loneSurrogate, "\ufffd").normalize("NFC");
  if (!options.matchCase) {
    // Lower, upper, lower: full case folding ("ẞ" and "ß" both become "ss").
    text = text.replace(turkishI, "i").normalize("NFD").toLowerCase().toUpperCase().toLowerCase();
  }
  if (!options.matchAccents) text = text.normalize("NFD").replace(nonspacingMark, "");
  return text.normalize("NFC");
}

class Folder {
  private readonly parts: string[] = [];
  private length = 0;
  private readonly anchors: Anchor[] = [];
  private readonly single = new Map<number, string>();

  constructor(private readonly options: SearchOptions) {}

  fold(written: string): FoldedText {
    let at = 0;
    while (at < written.length) {
      nonAscii.lastIndex = at;
      const stop = nonAscii.exec(written)?.index ?? written.length;
      // ASCII characters are whole, except the last before marks that follow it.
      const end = stop < written.length && continuesCharacter.test(written.slice(stop, stop + 2)) ? stop - 1 : stop;
      if (end > at) {
        const ascii = written.slice(at, end);
        this.append(this.options.matchCase ? ascii : ascii.toLowerCase());
        at = end;
      }
      if (at < written.length) at = this.foldCharacterAt(written, at);
    }
    return { text: this.parts.join(""), anchors: this.anchors };
  }

  private foldCharacterAt(written: string, start: number): number {
    let at = start + codePointLength(written, start);
    for (let count = 1; at < written.length && count < MAX_CODE_POINTS_PER_CHARACTER; count++) {
      const next = codePointLength(written, at);
      if (!continuesCharacter.test(written.slice(at, at + next))) break;
      at += next;
    }
    this.place(start, at - start, this.folded(written.slice(start, at)));
    return at;
  }

  /** Most characters are a single code point and recur: fold each once. */
  private folded(character: string): string {
    const code = character.codePointAt(0) ?? 0;
    if (codePointLength(character, 0) !== character.length) return foldCharacter(character, this.options);
    let folded = this.single.get(code);
    if (folded === undefined) {
      folded = foldCharacter(character, this.options);
      this.single.set(code, folded);
    }
    return folded;
  }

  private append(text: string): void {
    this.parts.push(text);
    this.length += text.length;
  }

  private place(writtenAt: number, writtenLength: number, folded: string): void {
    const foldedAt = this.length;
    this.append(folded);
    const several = codePointCount(folded) > 1;
    if (!several && folded.length === writtenLength) return;
    if (several) this.anchor({ folded: foldedAt, written: writtenAt, inside: true });
    this.anchor({ folded: foldedAt + folded.length, written: writtenAt + writtenLength, inside: false });
  }

  private anchor(anchor: Anchor): void {
    const last = this.anchors[this.anchors.length - 1];
    if (last && last.folded === anchor.folded) this.anchors[this.anchors.length - 1] = anchor;
    else this.anchors.push(anchor);
  }
}

function codePointLength(text: string, at: number): number {
  return (text.codePointAt(at) ?? 0) > 0xffff ? 2 : 1;
}

function foldText(written: string, options: SearchOptions): FoldedText {
  return new Folder(options).fold(written);
}

/** The index of the last anchor at or before `at`, or -1. */
function anchorIndex(anchors: readonly Anchor[], at: number): number {
  let low = 0;
  let high = anchors.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if ((anchors[mid] as Anchor).folded <= at) low = mid + 1;
    else high = mid;
  }
  return low - 1;
}

function isInside(anchor: Anchor | undefined, at: number): boolean {
  return anchor !== undefined && anchor.inside && at > anchor.folded;
}

function writtenOffset(anchor: Anchor | undefined, at: number): number {
  return anchor ? anchor.written + (at - anchor.folded) : at;
}

/** The written span of a match in the folded text, or null when it would cut a character. */
function writtenSpan(folded: FoldedText, at: number, length: number): TextSpan | null {
  const start = folded.anchors[anchorIndex(folded.anchors, at)];
  const end = folded.anchors[anchorIndex(folded.anchors, at + length)];
  if (isInside(start, at) || isInside(end, at + length)) return null;
  const writtenAt = writtenOffset(start, at);
  return { at: writtenAt, length: writtenOffset(end, at + length) - writtenAt };
}

function codePointBefore(text: string, at: number): string {
  const low = text.charCodeAt(at - 1);
  const from = low >= 0xdc00 && low <= 0xdfff && at >= 2 && isHighSurrogate(text.charCodeAt(at - 2)) ? at - 2 : at - 1;
  return text.slice(from, at);
}

function standsAlone(text: string, span: TextSpan): boolean {
  const end = span.at + span.length;
  if (span.at > 0 && wordCharacter.test(codePointBefore(text, span.at))) return false;
  return end >= text.length || !wordCharacter.test(text.slice(end, end + codePointLength(text, end)));
}

/** The query folded by the same rules; empty when nothing of it is left. */
function needleOf(find: FindRequest): string {
  return foldText(trimSpace(find.query), find.options).text;
}

/** Every occurrence, in order, without overlap, at most `limit`. */
export function findMatches(text: string, find: FindRequest, limit = Infinity): TextSpan[] {
  const needle = needleOf(find);
  const matches: TextSpan[] = [];
  if (needle === "" || limit <= 0) return matches;
  const folded = foldText(text, find.options);
  let at = folded.text.indexOf(needle);
  while (at >= 0) {
    const span = writtenSpan(folded, at, needle.length);
    if (span && (!find.options.wholeWord || standsAlone(text, span))) {
      matches.push(span);
      if (matches.length >= limit) break;
      at = folded.text.indexOf(needle, at + needle.length);
    } else {
      at = folded.text.indexOf(needle, at + 1);
    }
  }
  return matches;
}
