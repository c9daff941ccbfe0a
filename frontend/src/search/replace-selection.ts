// What the writer leaves ticked in a replace preview, and the choices sent
// for it. Every listed match has its own box; a document's box ticks or
// unticks all of its matches, those past the listed ones too.

import type { ReplaceChoice, ReplacePreviewDocument } from "../bridge/records";

/** The part of a previewed document the selection needs: its listed matches and the count of all. */
export type PreviewedDocument = Pick<ReplacePreviewDocument, "kind" | "filename" | "stamp" | "count"> & {
  matches: readonly unknown[];
};

interface DocumentChoice {
  on: boolean;
  skip: ReadonlySet<number>;
}

/** By document key; a document not held is ticked whole. */
export type ReplaceSelection = ReadonlyMap<string, DocumentChoice>;

export const everyMatch: ReplaceSelection = new Map();

const keyOf = (doc: Pick<PreviewedDocument, "kind" | "filename">) => `${doc.kind}:${doc.filename}`;
const whole: DocumentChoice = { on: true, skip: new Set() };
const none: DocumentChoice = { on: false, skip: new Set() };

function choiceOf(selection: ReplaceSelection, doc: PreviewedDocument): DocumentChoice {
  return selection.get(keyOf(doc)) ?? whole;
}

function withChoice(selection: ReplaceSelection, doc: PreviewedDocument, choice: DocumentChoice): ReplaceSelection {
  const next = new Map(selection);
  next.set(keyOf(doc), choice);
  return next;
}

/** How many of the document's matches would be replaced. */
export function tickedCount(selection: ReplaceSelection, doc: PreviewedDocument): number {
  const choice = choiceOf(selection, doc);
  return choice.on ? doc.count - choice.skip.size : 0;
}

export type DocumentBox = "ticked" | "partly" | "unticked";

export function documentBox(selection: ReplaceSelection, doc: PreviewedDocument): DocumentBox {
  const ticked = tickedCount(selection, doc);
  if (ticked === 0) return "unticked";
  return ticked === doc.count ? "ticked" : "partly";
}

export function isMatchTicked(selection: ReplaceSelection, doc: PreviewedDocument, match: number): boolean {
  const choice = choiceOf(selection, doc);
  return choice.on && !choice.skip.has(match);
}

/** A ticked or partly ticked document becomes unticked; an unticked one ticked whole. */
export function toggleDocument(selection: ReplaceSelection, doc: PreviewedDocument): ReplaceSelection {
  return withChoice(selection, doc, documentBox(selection, doc) === "unticked" ? whole : none);
}

export function toggleMatch(selection: ReplaceSelection, doc: PreviewedDocument, match: number): ReplaceSelection {
  const choice = choiceOf(selection, doc);
  if (!choice.on) {
    // Ticking one match of an unticked document ticks that match alone.
    const others = doc.matches.map((_, at) => at).filter((at) => at !== match);
    return withChoice(selection, doc, { on: true, skip: new Set(others) });
  }
  const skip = new Set(choice.skip);
  if (skip.has(match)) skip.delete(match);
  else skip.add(match);
  return withChoice(selection, doc, skip.size === doc.count ? none : { on: true, skip });
}

/** Every document with a ticked match, with the matches left unticked; unticked documents are left out. */
export function replaceChoices(documents: readonly PreviewedDocument[], selection: ReplaceSelection): ReplaceChoice[] {
  return documents.flatMap((doc) => {
    if (tickedCount(selection, doc) === 0) return [];
    const skip = [...choiceOf(selection, doc).skip].sort((a, b) => a - b);
    return [{ kind: doc.kind, filename: doc.filename, stamp: doc.stamp, skip }];
  });
}

export function ticked(documents: readonly PreviewedDocument[], selection: ReplaceSelection): { matches: number; documents: number } {
  let matches = 0;
  let count = 0;
  for (const doc of documents) {
    const held = tickedCount(selection, doc);
    matches += held;
    if (held > 0) count++;
  }
  return { matches, documents: count };
}
