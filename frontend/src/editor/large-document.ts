// A document too large to edit. The editor lays out and watches every line
// of its body, so a chapter of tens of megabytes would take the window's
// memory and never answer; it is shown read-only instead, only its beginning,
// as plain text.

import { splitDocument, type DocFormat } from "../model/document";

/** Larger than this in UTF-8, a document opens read-only. */
export const EDITABLE_BYTES = 5 * 1024 * 1024;

/** How much of a read-only document's text is shown: a page's layout, not the whole file's. */
export const PREVIEW_CHARACTERS = 20_000;

export const READ_ONLY_NOTICE =
  "This document is over 5 MB, too large to edit here: it is open read-only, and only its beginning is shown. Nothing is saved to it.";

/** Whether the text is over the limit; the text is measured only when its length leaves it in doubt. */
export function isTooLargeToEdit(text: string): boolean {
  // A UTF-16 unit takes one to three bytes (a pair takes four).
  if (text.length > EDITABLE_BYTES) return true;
  if (text.length * 3 <= EDITABLE_BYTES) return false;
  return new TextEncoder().encode(text).length > EDITABLE_BYTES;
}

/** The title and the beginning of the body, never cutting a character in two. */
export function documentPreview(text: string, format: DocFormat): { title: string; beginning: string } {
  let end = Math.min(text.length, PREVIEW_CHARACTERS);
  const last = text.charCodeAt(end - 1);
  if (end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
  const { title, body } = splitDocument(text.slice(0, end), format);
  return { title, beginning: end < text.length ? `${body}…` : body };
}
