// One descriptor per board kind: its entry of the table, the backend
// operations it names (callers pass the api), and how a trashed item goes
// back into it.
// A new kind is one descriptor, listed in ./index. Each descriptor types the
// operations it names as the bridge types them; a test holds the bridge to it.

import type { BoardRead, JsonObject } from "../board-file";
import type { TrashPayload } from "../trash-payload";
import type { FreeRecord } from "./fresh-ids";
import type { BoardKindEntry } from "./table";

/** How one kind of item goes back into its board. */
export interface TrashedItem<Board> {
  /** What the trash list calls it. */
  label: string;
  glyph: string;
  /** The board with the stored item at its old place; throws with the writer's message when it cannot go back. */
  insert(board: Board, payload: TrashPayload): Board;
  /** For a stored item that is not one record of its list: its ids renewed through `free`. */
  freeIds?(item: JsonObject, free: FreeRecord): JsonObject;
}

/** The board a trashed item goes back into, and the kinds of its items. */
export interface TrashPart<Board, Ops, Item extends string> {
  /** The board, read whole or in part; `parent` names the file of a kind kept one file per entry. */
  load(api: Ops, projectPath: string, parent: string): Promise<BoardRead<Board>>;
  save(api: Ops, projectPath: string, parent: string, board: Board): Promise<unknown>;
  /** The board in its file's shape, whose lists the table names. */
  fileShape(board: Board): object;
  items: { readonly [K in Item]: TrashedItem<Board> };
}

export interface BoardKind<Board, TrashOps = never, Item extends string = never> {
  entry: BoardKindEntry;
  /** Lenient: never throws (see model/board-file). */
  parse?(text: string): BoardRead<Board>;
  serialize?(board: Board): string;
  /** What the trash shows beside a whole file of the kind, gone as its entry's document kind. */
  documentGlyph?: string;
  trash?: TrashPart<Board, TrashOps, Item>;
}

/** A descriptor, checked against its type with the item kinds and operations kept as written. */
export function boardKind<Board, TrashOps = never, Item extends string = never>(
  kind: BoardKind<Board, TrashOps, Item>,
): BoardKind<Board, TrashOps, Item> {
  return kind;
}
