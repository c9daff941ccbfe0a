// What the panel says before and after a replace across the book.

import type { DocumentRef, ReplaceOutcome, UndoReplaceOutcome } from "../bridge/records";
import { counted } from "./hit-lines";

/** A previewed document's warnings: a replace must not empty a title or a file unseen. */
export function documentWarnings(doc: { emptiesTitle: boolean; emptiesFile: boolean }): string[] {
  if (doc.emptiesFile) return ["This leaves the file empty."];
  return doc.emptiesTitle ? ["This leaves the title empty."] : [];
}

function names(changed: readonly DocumentRef[]): string {
  return changed.map((doc) => doc.filename).join(", ");
}

export function replacedLines(result: ReplaceOutcome): string[] {
  const lines = [`Replaced ${counted(result.replaced, "match", "matches")} in ${counted(result.documents, "document", "documents")}.`];
  if (result.changed.length > 0) lines.push(`Changed since the preview, so left alone: ${names(result.changed)}.`);
  lines.push(result.versionSaved ? "A version was saved before the replace." : "No version was saved before the replace.");
  return lines;
}

export function restoredLines(result: UndoReplaceOutcome): string[] {
  const lines = [`Undid the replace in ${counted(result.restored, "document", "documents")}.`];
  if (result.changed.length > 0) lines.push(`Edited since the replace, so left alone: ${names(result.changed)}.`);
  return lines;
}
