// Matching a query against the search index. Case is ignored by lower-casing
// the needle and every field; a field's lower-cased form is made once per
// index and kept with it. Lower-casing can change a text's length ("İ"
// becomes two units), so each folded form keeps a map back to the text as
// written, and a snippet is always cut from the written text at the right place.

import { trimSpace } from "../model/document";
import type { SearchField, SearchRecord } from "../model/search-record";
import type { SectionKey } from "../model/sections";

export interface Snippet {
  before: string;
  match: string;
  after: string;
}

export interface SearchHit {
  /** Section, focus target and field label joined with ":". */
  id: string;
  section: SectionKey;
  focusTarget: string;
  kind: string;
  title: string;
  field: string;
  snippet: Snippet;
  count: number;
  titleRank: 0 | 1;
  sectionOrder: number;
}

export const SNIPPET_CONTEXT = 44;
export const MAX_HITS = 80;
export const sectionOrder: readonly SectionKey[] = ["manuscript", "outline", "characters", "worldbuilding", "noteboard"];

export const sectionLabels: Readonly<Record<SectionKey, string>> = {
  manuscript: "Manuscript",
  outline: "Outline",
  characters: "Characters",
  worldbuilding: "World Building",
  noteboard: "Note Board",
  settings: "Project Settings",
  trash: "Trash",
};

/** A text lower-cased, with the way back to the text as written when lengths differ. */
export interface Folded {
  text: string;
  /** For each unit of `text`, where its character starts in the written text; null when both align. */
  startAt: Int32Array | null;
  /** For each position 0…length of `text`, where the written text's character ends there. */
  endAt: Int32Array | null;
}

export function fold(written: string): Folded {
  const lower = written.toLowerCase();
  if (lower.length === written.length) return { text: lower, startAt: null, endAt: null };
  // Character by character, so that every folded unit knows its character.
  // No character lower-cases to more than three units.
  const startAt = new Int32Array(written.length * 3 + 1);
  const endAt = new Int32Array(written.length * 3 + 1);
  const pieces: string[] = [];
  let folded = 0;
  let at = 0;
  for (const char of written) {
    const piece = char.toLowerCase();
    pieces.push(piece);
    for (let k = 0; k < piece.length; k++) {
      startAt[folded + k] = at;
      endAt[folded + k + 1] = at + char.length;
    }
    folded += piece.length;
    at += char.length;
  }
  startAt[folded] = written.length;
  return { text: pieces.join(""), startAt: startAt.slice(0, folded + 1), endAt: endAt.slice(0, folded + 1) };
}

/** The written text's span for a span of the folded text. */
export function writtenSpan(folded: Folded, from: number, length: number): { place: number; length: number } {
  if (!folded.startAt || !folded.endAt) return { place: from, length };
  const place = folded.startAt[from] ?? 0;
  const end = length === 0 ? place : (folded.endAt[from + length] ?? place);
  return { place, length: end - place };
}

const foldedFields = new WeakMap<SearchField, Folded>();

function foldedField(field: SearchField): Folded {
  let folded = foldedFields.get(field);
  if (!folded) {
    folded = fold(field.text);
    foldedFields.set(field, folded);
  }
  return folded;
}

/** The needle of a query: trimmed and lower-cased; empty gives no hits. */
export function needleOf(query: string): string {
  return trimSpace(query).toLowerCase();
}

function collapse(text: string): string {
  return text.replace(/\s+/g, " ");
}

/** Stays off the second half of a surrogate pair. */
function onCharacter(text: string, at: number): number {
  const code = text.charCodeAt(at);
  return at > 0 && at < text.length && code >= 0xdc00 && code <= 0xdfff ? at - 1 : at;
}

/** The match with up to 44 characters each side, white-space runs as one space, "…" where the text goes on. */
export function makeSnippet(text: string, place: number, length: number): Snippet {
  const start = onCharacter(text, Math.max(0, place - SNIPPET_CONTEXT));
  const endAt = place + length + SNIPPET_CONTEXT;
  const end = endAt >= text.length ? text.length : onCharacter(text, endAt);
  return {
    before: (start > 0 ? "…" : "") + collapse(text.slice(start, place)),
    match: collapse(text.slice(place, place + length)),
    after: collapse(text.slice(place + length, end)) + (end < text.length ? "…" : ""),
  };
}

const titleOrder = new Intl.Collator(undefined);

/** Every record with the needle, best first, at most 80. */
export function searchRecords(records: readonly SearchRecord[], query: string): SearchHit[] {
  const needle = needleOf(query);
  if (needle === "") return [];
  const hits: SearchHit[] = [];
  for (const record of records) {
    const hit = matchRecord(record, needle);
    if (hit) hits.push(hit);
  }
  const sorted = hits
    .map((hit, index) => ({ hit, index, title: hit.title.toLowerCase() }))
    .sort(
      (a, b) =>
        a.hit.titleRank - b.hit.titleRank ||
        a.hit.sectionOrder - b.hit.sectionOrder ||
        titleOrder.compare(a.title, b.title) ||
        a.index - b.index,
    );
  return sorted.slice(0, MAX_HITS).map(({ hit }) => hit);
}

function matchRecord(record: SearchRecord, needle: string): SearchHit | null {
  let count = 0;
  let first: { field: SearchField; folded: Folded; at: number } | null = null;
  for (const field of record.fields) {
    const folded = foldedField(field);
    let at = folded.text.indexOf(needle);
    if (at >= 0 && !first) first = { field, folded, at };
    while (at >= 0) {
      count++;
      at = folded.text.indexOf(needle, at + needle.length);
    }
  }
  if (!first) return null;
  const { place, length } = writtenSpan(first.folded, first.at, needle.length);
  return {
    id: `${record.section}:${record.focusTarget}:${first.field.label}`,
    section: record.section,
    focusTarget: record.focusTarget,
    kind: record.kind,
    title: record.title,
    field: first.field.label,
    snippet: makeSnippet(first.field.text, place, length),
    count,
    titleRank: record.title.toLowerCase().includes(needle) ? 0 : 1,
    sectionOrder: sectionOrder.indexOf(record.section),
  };
}
