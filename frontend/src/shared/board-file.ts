// A view's board file: read and parsed once when the view is shown, edited
// in memory, and written whole through the one autosave. Build the host anew
// (a React key) for another file: the pending change of the old one is
// written to the old file as it closes.

import { useCallback, useRef } from "react";
import { useAutosave } from "./autosave";
import type { SaveState } from "./autosave";
import { useLoad } from "./load";

export interface BoardFileSource<T> {
  read: () => Promise<string>;
  write: (text: string) => Promise<unknown>;
  /** Lenient: never throws (see model/board-file). */
  parse: (text: string) => T;
  serialize: (board: T) => string;
  /** After each successful write, with the board written. */
  saved?: (board: T) => void;
}

export interface BoardFile<T> {
  /** The board as last edited; undefined until read (and after a failed read). */
  board: T | undefined;
  /** The message of a failed read; the board then stays unwritten. */
  loadError: string;
  save: SaveState;
  /**
   * Changes the board and schedules its write. Ignored until the file was
   * read, so that a default board never replaces a file it has not seen.
   */
  edit(change: (board: T) => T): void;
  /** The latest board, for steps that finish after an await. */
  latest(): T | undefined;
  /** Forgets the pending change (nothing is written on close); resolves once no write of it runs. */
  discard(): Promise<void>;
}

export function useBoardFile<T>(source: BoardFileSource<T>): BoardFile<T> {
  const sourceRef = useRef(source);
  sourceRef.current = source;
  const latest = useRef<T | undefined>(undefined);

  const loaded = useLoad(async () => {
    const { read, parse } = sourceRef.current;
    const board = parse(await read());
    latest.current = board;
    return board;
  }, []);
  const { update } = loaded;

  const autosave = useAutosave(async () => {
    const board = latest.current;
    if (board === undefined) return;
    const { write, serialize, saved } = sourceRef.current;
    await write(serialize(board));
    saved?.(board);
  });
  const { changed, discard } = autosave;

  const edit = useCallback(
    (change: (board: T) => T) => {
      const held = latest.current;
      if (held === undefined) return;
      const next = change(held);
      if (next === held) return;
      latest.current = next;
      update(() => next);
      changed();
    },
    [update, changed],
  );
  const readLatest = useCallback(() => latest.current, []);

  return {
    board: loaded.data,
    loadError: loaded.error,
    save: { status: autosave.status, error: autosave.error },
    edit,
    latest: readLatest,
    discard,
  };
}
