// What the trash shows of an entry: board items by their kind's descriptor,
// documents by the few kinds the backend puts back by itself.

import { documentGlyphs, isItemKind, itemHome, type ItemKind } from "./kinds";

const documentKindGlyphs: ReadonlyMap<string, string> = new Map([["scene", "◇"], ["chapter", "§"], ...documentGlyphs]);

/** A stored file the trash found without an entry; it goes back as it is, into a folder of its own. */
const RECOVERED_KIND = "recovered";

/** A kind the backend puts back by itself, as a file in its folder. */
export function isFileKind(kind: string): boolean {
  return documentKindGlyphs.has(kind) || kind === RECOVERED_KIND;
}

/** The glyph the trash shows for any kind, board item or document. */
export function kindGlyph(kind: string): string {
  if (isItemKind(kind)) return itemHome(kind).item.glyph;
  return documentKindGlyphs.get(kind) ?? "§";
}

/** The label the trash shows; a document kind is its own label. */
export function kindLabel(kind: string): string {
  return isItemKind(kind) ? itemHome(kind).item.label : kind;
}

const TITLE_LIMIT = 70;

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

/** The longest run of whole graphemes from the start that fits in `limit` UTF-16 units. */
function wholeGraphemesWithin(text: string, limit: number): string {
  let end = 0;
  for (const { index, segment } of graphemes.segment(text)) {
    if (index + segment.length > limit) break;
    end = index + segment.length;
  }
  return text.slice(0, end);
}

/**
 * One line of at most 70 UTF-16 units, or "Untitled <label>" when blank. A
 * longer line is cut between graphemes, so an emoji or an accent is never split.
 */
export function trashTitle(kind: ItemKind, raw: string): string {
  const text = raw.replace(/\s+/g, " ").trim();
  if (text === "") return `Untitled ${kindLabel(kind)}`;
  return text.length > TITLE_LIMIT ? `${wholeGraphemesWithin(text, TITLE_LIMIT)}…` : text;
}
