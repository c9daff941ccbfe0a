// A search's matches in one document, as the editor lands on them after a
// jump and steps through them with F3 and Shift+F3: the title's matches
// first, then the body's. Past either end the search goes on to its next or
// previous hit, which the shell opens.

import type { FindRequest, SearchTrail } from "../model/find";
import { findMatches } from "../search/find-matches";

export type DocField = "title" | "body";

/** A match in one of the document's two fields, in UTF-16 units of that field's text. */
export interface DocMatch {
  field: DocField;
  at: number;
  length: number;
}

/** The editor's selection, in the field that holds it. */
export interface DocSelection {
  field: DocField;
  start: number;
  end: number;
}

/** 1: on to the next match; -1: back to the previous one. */
export type Direction = 1 | -1;

/** Where a jump lands: the first match of the hit's field, or, coming back with Shift+F3, the document's last. */
export interface Landing {
  field: DocField;
  from: "first" | "last";
}

/** The search the writer jumped from, as an editor steps through it. */
export interface SearchSteps {
  find: FindRequest;
  /** Made anew by each jump into the document, which then lands on it; null for none. */
  landing: Landing | null;
  /** On past the document's last match (1), or back before its first (-1). */
  beyond(direction: Direction): void;
}

/** The document's field holding a hit's field: search records name the body "text". */
export function hitField(field: string): DocField {
  return field === "title" ? "title" : "body";
}

export function docMatches(title: string, body: string, find: FindRequest): DocMatch[] {
  const inField = (field: DocField, text: string) => findMatches(text, find).map(({ at, length }) => ({ field, at, length }));
  return [...inField("title", title), ...inField("body", body)];
}

/** The match a jump lands on; when the hit's field has none any more (edited since), the document's first. */
export function landingMatch(matches: readonly DocMatch[], landing: Landing): DocMatch | null {
  if (landing.from === "last") return matches[matches.length - 1] ?? null;
  return matches.find((match) => match.field === landing.field) ?? matches[0] ?? null;
}

const fieldOrder = (field: DocField) => (field === "title" ? 0 : 1);

/**
 * The next match after the selection's start (at it, for a bare caret), or
 * the last one before it; null when there is none that way.
 */
export function stepMatch(matches: readonly DocMatch[], selection: DocSelection, direction: Direction): DocMatch | null {
  const here = fieldOrder(selection.field);
  const caret = selection.start === selection.end;
  const after = (match: DocMatch) => {
    const field = fieldOrder(match.field);
    return field > here || (field === here && (match.at > selection.start || (caret && match.at === selection.start)));
  };
  const before = (match: DocMatch) => {
    const field = fieldOrder(match.field);
    return field < here || (field === here && match.at < selection.start);
  };
  if (direction === 1) return matches.find(after) ?? null;
  for (let index = matches.length - 1; index >= 0; index--) {
    if (before(matches[index]!)) return matches[index]!;
  }
  return null;
}

/** F3 goes on, Shift+F3 back; with any other modifier it is another key. */
export function findStepKey(press: { key: string; shiftKey: boolean; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): Direction | null {
  if (press.key !== "F3" || press.ctrlKey || press.metaKey || press.altKey) return null;
  return press.shiftKey ? -1 : 1;
}

/** The trail moved on to its next or previous hit, round past either end. */
export function stepTrail(trail: SearchTrail, direction: Direction): SearchTrail {
  const count = trail.hits.length;
  if (count === 0) return trail;
  return { ...trail, at: (((trail.at + direction) % count) + count) % count };
}
