// A view's board file: read and parsed once when the view is shown, edited
// in memory, and written whole through the one autosave. Build the host anew
// (a React key) for another file: the pending change of the old one is
// written to the old file as it closes. A file read only in part (over the
// item cap) is shown but never written: the write would delete the rest.

import { useCallback, useRef } from "react";
import { OVER_CAP_TEXT, type BoardRead } from "../model/board-file";
import { useAutosave } from "./autosave";
import type { SaveState } from "./autosave";
import { useLoad } from "./load";

/** What a view shows over a board file that was read only in part. */
export const READ_ONLY_MESSAGE = `${OVER_CAP_TEXT}, so it opens read-only: saving it here would lose the rest.`;

export interface BoardFileSource<T> {
  read: () => Promise<string>;
  write: (text: string) => Promise<unknown>;
  /** Lenient: never throws (see model/board-file). */
  parse: (text: string) => BoardRead<T>;
  serialize: (board: T) => string;
  /** After each successful write, with the board written. */
  saved?: (board: T) => void;
}

export interface BoardFile<T> {
  /** The board as last edited; undefined until read (and after a failed read). */
  board: T | undefined;
  /** The message of a failed read; the board then stays unwritten. */
  loadError: string;
  /** The file holds more items than are read: edits are refused and nothing is written. */
  readOnly: boolean;
  save: SaveState;
  /**
   * Changes the board and schedules its write. Ignored until the file was
   * read, so that a default board never replaces a file it has not seen, and
   * for a file read only in part.
   */
  edit(change: (board: T) => T): void;
  /**
   * Once after the read, a change that is not the writer's: the board made
   * true to what it names outside the file (documents moved or deleted
   * elsewhere). Shown even for a file read only in part, and written at once
   * for a whole one.
   */
  settle(change: (board: T) => T): void;
  /** The latest board, for steps that finish after an await. */
  latest(): T | undefined;
  /**
   * Before the file leaves its folder: writes the pending change, then lets
   * no later write make the file anew. False, with nothing stopped, when the
   * change could not be written.
   */
  release(): Promise<boolean>;
}

export function useBoardFile<T>(source: BoardFileSource<T>): BoardFile<T> {
  const sourceRef = useRef(source);
  sourceRef.current = source;
  const latest = useRef<BoardRead<T> | undefined>(undefined);

  const loaded = useLoad(async () => {
    const { read, parse } = sourceRef.current;
    const file = parse(await read());
    latest.current = file;
    return file;
  }, []);
  const { update } = loaded;

  const autosave = useAutosave(async () => {
    const held = latest.current;
    if (held === undefined || held.partial) return;
    const { write, serialize, saved } = sourceRef.current;
    await write(serialize(held.board));
    saved?.(held.board);
  });
  const { changed, discard, flush, isDirty } = autosave;

  /** Shows the changed board; whether the change is one to write. */
  const replace = useCallback(
    (change: (board: T) => T) => {
      const held = latest.current;
      if (held === undefined) return false;
      const next = { board: change(held.board), partial: held.partial };
      if (next.board === held.board) return false;
      latest.current = next;
      update(() => next);
      return !next.partial;
    },
    [update],
  );
  const edit = useCallback(
    (change: (board: T) => T) => {
      if (latest.current?.partial === false && replace(change)) changed();
    },
    [replace, changed],
  );
  const settle = useCallback(
    (change: (board: T) => T) => {
      if (!replace(change)) return;
      changed();
      void flush();
    },
    [replace, changed, flush],
  );
  const readLatest = useCallback(() => latest.current?.board, []);
  const release = useCallback(async () => {
    await flush();
    if (isDirty()) return false;
    await discard();
    return true;
  }, [flush, isDirty, discard]);

  return {
    board: loaded.data?.board,
    loadError: loaded.error,
    readOnly: loaded.data?.partial ?? false,
    save: { status: autosave.status, error: autosave.error },
    edit,
    settle,
    latest: readLatest,
    release,
  };
}
