// noteboard.json: sticky notes and the threads between them.

import { isObject } from "../board-file";
import { insertNoteBoardItem, parseNoteBoardFile, serializeNoteBoard, type NoteBoard } from "../note-board";
import type { TrashPayload } from "../trash-payload";
import { changeEach } from "./fresh-ids";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ReadNoteBoard(path: string): Promise<string>;
  WriteNoteBoard(path: string, content: string): Promise<unknown>;
}

const insert =
  (kind: "note" | "thread") =>
  (board: NoteBoard, payload: TrashPayload): NoteBoard =>
    insertNoteBoardItem(board, kind, payload);

export const noteBoardKind = boardKind({
  entry: boardKindEntry("noteboard"),
  parse: parseNoteBoardFile,
  serialize: serializeNoteBoard,
  trash: {
    load: async (api: Ops, path: string) => parseNoteBoardFile(await api.ReadNoteBoard(path)),
    save: (api: Ops, path: string, _parent: string, board: NoteBoard) => api.WriteNoteBoard(path, serializeNoteBoard(board)),
    fileShape: (board) => board,
    items: {
      note: {
        label: "sticky note",
        glyph: "▢",
        insert: insert("note"),
        // A note is stored with its threads, which follow it to a new id.
        freeIds: (stored, free) => {
          const note = stored["note"];
          const freed = isObject(note) ? { ...stored, note: free("notes", note) } : stored;
          return changeEach(freed, "threads", (thread) => free("threads", thread));
        },
      },
      thread: { label: "thread", glyph: "∿", insert: insert("thread") },
    },
  },
});
