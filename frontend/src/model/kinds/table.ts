// The declarative table of the board files (board-kinds.json), which the
// backend reads too: where each file lives, its item lists with their id
// fields and text fields, and the trash kinds of their items.

import table from "./board-kinds.json";

/** A list of items in a board file, and the lists each item holds. */
export interface ItemList {
  key: string;
  /** The field that holds an item's id, unique within the list across the file. */
  id: string;
  /** Fields holding the writer's words. */
  text: readonly string[];
  /** The kind under which a single item goes to the trash. */
  trash?: string;
  /** Fields holding the ids of items of another list of the same file, by that list's key. */
  refs?: Readonly<Record<string, string>>;
  lists?: readonly ItemList[];
}

export interface BoardKindEntry {
  name: string;
  /** The file in the book, or "folder/*.json" for one file per entry. */
  path: string;
  /** The document kind under which a whole file goes to the trash. */
  document?: string;
  /** Top-level fields holding the writer's words. */
  text: readonly string[];
  lists: readonly ItemList[];
}

export const boardKindEntries: readonly BoardKindEntry[] = table.kinds;

export function boardKindEntry(name: string): BoardKindEntry {
  const entry = boardKindEntries.find((held) => held.name === name);
  if (!entry) throw new Error(`no board kind ${name}`);
  return entry;
}

/** Every list of the file, outer lists before the lists inside them. */
export function itemLists(entry: { lists?: readonly ItemList[] }): ItemList[] {
  return (entry.lists ?? []).flatMap((list) => [list, ...itemLists(list)]);
}

/** The list whose items go to the trash under `trashKind`. */
export function trashedList(entry: BoardKindEntry, trashKind: string): ItemList {
  const list = itemLists(entry).find((held) => held.trash === trashKind);
  if (!list) throw new Error(`no list of ${entry.name} goes to the trash as ${trashKind}`);
  return list;
}
