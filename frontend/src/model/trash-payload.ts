// What the backend keeps for a board item sent to the trash, and the
// helpers that put a stored item back into its list.

/** What the backend keeps for a trashed board item. */
export interface TrashPayload<Item = unknown> {
  parent: string;
  index: number;
  item: Item;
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
