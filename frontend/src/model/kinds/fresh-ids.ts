// A restored item keeps its id unless an item of its board holds it by now
// (a book copied back, a board restored from a backup): then it gets a new
// one, and so do the items stored inside it whose ids are taken, so that two
// items never share an id. Ids are unique per list across a board file, as
// the board readers keep them; the table names the lists and their id fields.

import { isObject, type JsonObject } from "../board-file";
import { itemLists, trashedList, type BoardKindEntry, type ItemList } from "./table";

export type MakeId = () => string;

/** The ids a board file holds, by the list key they belong to. */
export class TakenIds {
  private readonly lists = new Map<string, Set<string>>();

  constructor(private readonly makeId: MakeId) {}

  hold(list: string, id: unknown): void {
    if (typeof id === "string") this.list(list).add(id);
  }

  /** The id itself when it is free in the list, else a new one; taken from then on. */
  claim(list: string, id: string): string {
    const held = this.list(list);
    let free = id;
    while (free === "" || held.has(free)) free = this.makeId();
    held.add(free);
    return free;
  }

  private list(name: string): Set<string> {
    let held = this.lists.get(name);
    if (!held) this.lists.set(name, (held = new Set()));
    return held;
  }
}

function elements(record: object, key: string): unknown[] {
  const value = (record as Record<string, unknown>)[key];
  return Array.isArray(value) ? value : [];
}

function holdEach(taken: TakenIds, record: object, lists: readonly ItemList[]): void {
  for (const list of lists) {
    for (const element of elements(record, list.key)) {
      if (!isObject(element)) continue;
      taken.hold(list.key, element[list.id]);
      holdEach(taken, element, list.lists ?? []);
    }
  }
}

/** The ids of a board, given in its file's shape. */
export function takenIds(entry: BoardKindEntry, file: object, makeId: MakeId): TakenIds {
  const taken = new TakenIds(makeId);
  holdEach(taken, file, entry.lists);
  return taken;
}

/** Frees the ids of a stored record of the list named by its key, and of the records inside it. */
export type FreeRecord = (list: string, record: JsonObject) => JsonObject;

/** Each object element of a list field changed; the record itself when the field is no list. */
export function changeEach(record: JsonObject, key: string, change: (element: JsonObject) => JsonObject): JsonObject {
  const list = record[key];
  if (!Array.isArray(list)) return record;
  return { ...record, [key]: list.map((element: unknown) => (isObject(element) ? change(element) : element)) };
}

/**
 * Renews the taken ids of stored records of the board's lists, their inner
 * lists first. References to a renamed record (an arc's members, a thread's
 * ends) follow it to its new id; a record without a text id is left to the
 * board's reader.
 */
function recordFreer(entry: BoardKindEntry, taken: TakenIds): FreeRecord {
  const lists = new Map(itemLists(entry).map((list) => [list.key, list]));
  const renamed = new Map<string, Map<string, string>>();
  const renamedIn = (key: string) => {
    let held = renamed.get(key);
    if (!held) renamed.set(key, (held = new Map()));
    return held;
  };
  const follow = (key: string) => (value: unknown) =>
    typeof value === "string" ? (renamed.get(key)?.get(value) ?? value) : value;

  const free: FreeRecord = (key, stored) => {
    const list = lists.get(key);
    if (!list) return stored;
    let record = stored;
    for (const inner of list.lists ?? []) record = changeEach(record, inner.key, (element) => free(inner.key, element));
    for (const [field, target] of Object.entries(list.refs ?? {})) {
      const value = record[field];
      if (value === undefined) continue;
      record = { ...record, [field]: Array.isArray(value) ? value.map(follow(target)) : follow(target)(value) };
    }
    const id = record[list.id];
    if (typeof id !== "string") return record;
    const freeId = taken.claim(key, id);
    if (freeId === id) return record;
    renamedIn(key).set(id, freeId);
    return { ...record, [list.id]: freeId };
  };
  return free;
}

/**
 * The stored item of a trash kind with the ids it would share with its
 * board renewed; `freeIds` frees an item that is not one record of its list.
 */
export function withFreeIds(
  entry: BoardKindEntry,
  trashKind: string,
  item: unknown,
  taken: TakenIds,
  freeIds?: (item: JsonObject, free: FreeRecord) => JsonObject,
): unknown {
  if (!isObject(item)) return item;
  const free = recordFreer(entry, taken);
  return freeIds ? freeIds(item, free) : free(trashedList(entry, trashKind).key, item);
}
