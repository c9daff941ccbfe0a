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

// A mark, or a Hangul vowel or final jamo, which composes with what comes before.
const continuation = String.raw`[\p{M}\u1161-\u1175\u11a8-\u11c2]`;
// A character that may fold to something else: one outside ASCII, or an ASCII
// letter with marks, with at most 31 marks (more start a character of their
// own, as in the backend).
const character = String.raw`(?:[^\x00-\x7f]|[\x00-\x7f](?=${continuation}))${continuation}{0,31}`;
const foldable = {
  matchCase: new RegExp(character, "gu"),
  ignoreCase: new RegExp(String.raw`[A-Z]+(?!${continuation})|${character}`, "gu"),
};
const asciiCapitals = /^[A-Z]+$/;
const wordCharacter = /^[\p{L}\p{M}\p{Nd}]/u;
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

interface FoldedCharacter {
  text: string;
  several: boolean;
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

// Characters recur, within a text and across texts: each is folded once per
// set of options. Cleared when full, so that no text can make it grow for good.
const foldedCharacters = new Map<string, FoldedCharacter>();

function foldedCharacter(character: string, options: SearchOptions): FoldedCharacter {
  const key = `${Number(options.matchCase)}${Number(options.matchAccents)}${character}`;
  let folded = foldedCharacters.get(key);
  if (folded === undefined) {
    const text = foldCharacter(character, options);
    folded = { text, several: [...text].length > 1 };
    if (foldedCharacters.size >= 65536) foldedCharacters.clear();
    foldedCharacters.set(key, folded);
  }
  return folded;
}

function codePointLength(text: string, at: number): number {
  return (text.codePointAt(at) ?? 0) > 0xffff ? 2 : 1;
}

/** The text folded one character at a time; ASCII outside capitals stays as it is. */
function foldText(written: string, options: SearchOptions): FoldedText {
  const anchors: Anchor[] = [];
  const anchor = (next: Anchor): void => {
    const last = anchors[anchors.length - 1];
    if (last && last.folded === next.folded) anchors[anchors.length - 1] = next;
    else anchors.push(next);
  };
  let growth = 0;
  const pattern = options.matchCase ? foldable.matchCase : foldable.ignoreCase;
  const text = written.replace(pattern, (piece: string, writtenAt: number) => {
    if (asciiCapitals.test(piece)) return piece.toLowerCase();
    const folded = foldedCharacter(piece, options);
    if (!folded.several && folded.text.length === piece.length) return folded.text;
    const foldedAt = writtenAt + growth;
    if (folded.several) anchor({ folded: foldedAt, written: writtenAt, inside: true });
    anchor({ folded: foldedAt + folded.text.length, written: writtenAt + piece.length, inside: false });
    growth += folded.text.length - piece.length;
    return folded.text;
  });
  return { text, anchors };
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
  const high = text.charCodeAt(at - 2);
  const pair = low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff;
  return text.slice(pair ? at - 2 : at - 1, at);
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
