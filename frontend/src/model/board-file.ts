// The codec under every JSON board file the interface writes (outline,
// characters, codex entries, atlas, note board). Reading never fails: each
// field is taken only when it has the right type, else its default, and keys
// nobody reads are dropped; a file may come from anywhere, so the ids of its
// items are made unique and at most `BOARD_ITEM_CAP` items are read. Writing
// puts `version` 1 first, then the record's keys in the format's fixed order,
// two-space indentation, one final line feed.

import { newId } from "./ids";
import { BOARD_ITEM_CAP, cutAtItemCap } from "./item-cap";

export type JsonObject = { readonly [key: string]: unknown };

/** A plain JSON object: not null, not an array. */
export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The file's top-level object, or null when the text is not a JSON object. */
export function parseBoardObject(text: string): JsonObject | null {
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

/** The field when it is a string, else undefined (for fields whose absence drops the item). */
export function optionalString(from: JsonObject, key: string): string | undefined {
  const value = from[key];
  return typeof value === "string" ? value : undefined;
}

export function readString(from: JsonObject, key: string, fallback = ""): string {
  return optionalString(from, key) ?? fallback;
}

/** The field when it is a string with at least one character. */
export function readNonEmptyString(from: JsonObject, key: string, fallback: string): string {
  const value = optionalString(from, key);
  return value === undefined || value === "" ? fallback : value;
}

/** The field when it is exactly one of the choices. */
export function readChoice<T extends string>(from: JsonObject, key: string, choices: readonly T[], fallback: T): T {
  const value = from[key];
  return choices.find((choice) => choice === value) ?? fallback;
}

/** The field when it is a finite number; a number written as a string does not count. */
export function readNumber(from: JsonObject, key: string, fallback: number): number {
  const value = from[key];
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** As `readNumber`, pulled into `low`…`high`: a file may hold any size or position. */
export function readNumberWithin(from: JsonObject, key: string, fallback: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, readNumber(from, key, fallback)));
}

const hexColor = /^#[0-9a-f]{6}$/i;

/** The field when it is a colour written as "#rrggbb": it is used in the page's style, where other texts could fetch. */
export function readHexColor(from: JsonObject, key: string, fallback: string): string {
  const value = optionalString(from, key);
  return value !== undefined && hexColor.test(value) ? value : fallback;
}

export function readBoolean(from: JsonObject, key: string, fallback: boolean): boolean {
  const value = from[key];
  return typeof value === "boolean" ? value : fallback;
}

export interface BoardRead<T> {
  board: T;
  /**
   * The file held more than `BOARD_ITEM_CAP` items and only the first were
   * read: writing this board back would delete the rest.
   */
  partial: boolean;
}

/** How a file read only in part is spoken of. */
export const OVER_CAP_TEXT = `This file holds more than ${BOARD_ITEM_CAP.toLocaleString("en-US")} items`;

/** Items with an id that the format makes by `newId`. */
export interface Identified {
  id: string;
}

/**
 * One reading of a board file. It keeps the ids of each list key unique
 * within the file: a repeated or empty id is renewed (the first holder keeps
 * it, so references stay with the first).
 */
export class BoardReader {
  private readonly takenIds = new Map<string, Set<string>>();

  /**
   * Each element of an array field read by `readItem` with its position; an
   * element it gives null for is dropped. Empty when the field is no array.
   */
  list<T>(from: JsonObject, key: string, readItem: (element: unknown, index: number) => T | null): T[] {
    const value = from[key];
    if (!Array.isArray(value)) return [];
    const items: T[] = [];
    value.forEach((element: unknown, index) => {
      const item = readItem(element, index);
      if (item !== null) items.push(item);
    });
    return items;
  }

  /** As `list`, with elements that are not objects dropped before `readItem` sees them. */
  objects<T>(from: JsonObject, key: string, readItem: (element: JsonObject, index: number) => T | null): T[] {
    return this.list(from, key, (element, index) => (isObject(element) ? readItem(element, index) : null));
  }

  /** As `objects`, for items with ids: see `uniqueId`. */
  records<T extends Identified>(from: JsonObject, key: string, readItem: (element: JsonObject, index: number) => T | null): T[] {
    return this.objects(from, key, (element, index) => {
      const item = readItem(element, index);
      return item && this.uniqueId(key, item);
    });
  }

  /** The string elements of an array field; empty when the field is no array. */
  strings(from: JsonObject, key: string): string[] {
    return this.list(from, key, (element) => (typeof element === "string" ? element : null));
  }

  /** The item, with a new id when its id is empty or taken by an earlier item of the same kind. */
  uniqueId<T extends Identified>(kind: string, item: T): T {
    let taken = this.takenIds.get(kind);
    if (!taken) this.takenIds.set(kind, (taken = new Set()));
    const fresh = item.id === "" || taken.has(item.id);
    const held = fresh ? { ...item, id: newId() } : item;
    taken.add(held.id);
    return held;
  }
}

/** Reads a board file leniently: `empty` when the text is no JSON object. */
export function readBoardFile<T>(text: string, empty: () => T, read: (file: JsonObject, reader: BoardReader) => T): BoardRead<T> {
  const capped = cutAtItemCap(text);
  const file = parseBoardObject(capped.text);
  return { board: file === null ? empty() : read(file, new BoardReader()), partial: capped.partial };
}

/** The board of a file read whole; a board read only in part must not be written back, so it throws. */
export function wholeBoard<T>({ board, partial }: BoardRead<T>): T {
  if (partial) throw new Error(`${OVER_CAP_TEXT} and opens read-only, so nothing can be put back into it.`);
  return board;
}

type Element<V> = V extends readonly (infer E)[] ? E : V;

/**
 * The order of a record's keys in its file. A key whose value is a record, or
 * a list of records, names the order of that record's keys beside it:
 * `["id", "name", ["nodes", nodeOrder]]`. Keys left out are not written.
 */
export type KeyOrder<T> = readonly {
  [K in keyof T & string]: K | readonly [K, KeyOrder<Element<T[K]>>];
}[keyof T & string][];

/** The file text of a board record: `version` 1 first, then the keys in `order`. */
export function serializeBoard<T extends object>(record: T, order: KeyOrder<T>): string {
  return JSON.stringify({ version: 1, ...inOrder(record, order) }, null, 2) + "\n";
}

// Written out loosely: the typed order above has already tied each key to its record.
type LooseOrder = readonly (string | readonly [string, LooseOrder])[];

function inOrder(record: object, order: LooseOrder): Record<string, unknown> {
  const source = record as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const entry of order) {
    const [key, inner] = typeof entry === "string" ? [entry, null] : entry;
    const value = source[key];
    if (value === undefined) continue;
    out[key] = inner === null ? value : nested(value, inner);
  }
  return out;
}

function nested(value: unknown, order: LooseOrder): unknown {
  if (Array.isArray(value)) return value.map((element: unknown) => nested(element, order));
  return isObject(value) ? inOrder(value, order) : value;
}
