// Single items of the JSON boards go to the trash as a JSON payload that the
// backend keeps for us; on restore the payload tells where the item goes back.

export const itemKindLabels = {
  "outline-node": "story point",
  "outline-group": "plot arc",
  outline: "outline",
  note: "sticky note",
  thread: "thread",
  pin: "map pin",
  region: "territory",
  map: "map",
  "char-attr": "attribute",
  "char-arc": "arc beat",
  part: "part divider",
} as const;

export type ItemKind = keyof typeof itemKindLabels;

export const itemKindGlyphs: Readonly<Record<ItemKind, string>> = {
  "outline-node": "•",
  "outline-group": "}",
  outline: "⌇",
  note: "▢",
  thread: "∿",
  pin: "⬤",
  region: "◇",
  map: "🗺",
  "char-attr": "▤",
  "char-arc": "↗",
  part: "¶",
};

const documentKindGlyphs: ReadonlyMap<string, string> = new Map([
  ["scene", "◇"],
  ["character", "☻"],
  ["codex", "❡"],
  ["chapter", "§"],
]);

export function isItemKind(kind: string): kind is ItemKind {
  return Object.prototype.hasOwnProperty.call(itemKindLabels, kind);
}

/** A stored file the trash found without an entry; it goes back as it is, into a folder of its own. */
const RECOVERED_KIND = "recovered";

/** A kind the backend puts back by itself, as a file in its folder. */
export function isFileKind(kind: string): boolean {
  return documentKindGlyphs.has(kind) || kind === RECOVERED_KIND;
}

/** The glyph the trash shows for any kind, board item or document. */
export function kindGlyph(kind: string): string {
  if (isItemKind(kind)) return itemKindGlyphs[kind];
  return documentKindGlyphs.get(kind) ?? "§";
}

/** The label the trash shows; a document kind is its own label. */
export function kindLabel(kind: string): string {
  return isItemKind(kind) ? itemKindLabels[kind] : kind;
}

/** What the backend keeps for a trashed board item. */
export interface TrashPayload<Item = unknown> {
  parent: string;
  index: number;
  item: Item;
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
  if (text === "") return `Untitled ${itemKindLabels[kind]}`;
  return text.length > TITLE_LIMIT ? `${wholeGraphemesWithin(text, TITLE_LIMIT)}…` : text;
}

/** A new list with the item at the index, clamped to the list's bounds. */
export function insertAt<T>(list: readonly T[], index: number, item: T): T[] {
  const at = Math.min(list.length, Math.max(0, Math.trunc(index)));
  return [...list.slice(0, at), item, ...list.slice(at)];
}

/** Why an item from the trash cannot go back: its stored record is not one. */
export function damagedItem(): Error {
  return new Error("The stored item is damaged and cannot be put back.");
}
