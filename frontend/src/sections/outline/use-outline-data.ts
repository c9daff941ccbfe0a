// What the outline board holds: every outline of outline.json, read and
// written through the one board file, and the manuscript's scenes, chapters
// and trash that its cards show. Once both are read, the cards are settled
// to documents promoted or deleted elsewhere, and that change is written.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge";
import type { ChapterInfo, TrashItem } from "../../bridge/records";
import { joinDocument, type DocFormat } from "../../model/document";
import { docExtension, nextDocName, type DocKind } from "../../model/file-names";
import { parseOutlinesFile, serializeOutlines, type Manuscript, type Outline } from "../../model/outline";
import type { SaveState } from "../../shared/autosave";
import { useBoardFile } from "../../shared/board-file";
import { useLoad, useWhileShown } from "../../shared/load";
import { settledOutlines, upsertDoc } from "./rules";

interface Lists {
  scenes: ChapterInfo[];
  chapters: ChapterInfo[];
  trash: TrashItem[];
}

async function readLists(path: string): Promise<Lists> {
  const [scenes, chapters, trash] = await Promise.all([api.ListScenes(path), api.ListChapters(path), api.ListTrash(path)]);
  return { scenes, chapters, trash };
}

export interface OutlineData {
  /** Undefined until the file and the lists are read, and after a failed read. */
  outlines: Outline[] | undefined;
  manuscript: Manuscript;
  loadError: string;
  /** The file holds more items than were read: it is shown but never written. */
  readOnly: boolean;
  save: SaveState;
  edit(change: (outlines: Outline[]) => Outline[]): void;
  /** The latest outlines, for steps that finish after an await. */
  latest(): Outline[] | undefined;
  /** Lists the documents again, after one was deleted, promoted or restored. */
  refreshLists(): Promise<void>;
  /** Writes a new scene or chapter and lists it: its file name, or null while another is being made. */
  createDocument(kind: DocKind): Promise<string | null>;
  /** A document saved in the editor, into its list. */
  docSaved(kind: DocKind, filename: string, title: string, wordCount: number): void;
}

export function useOutlineData(path: string, format: DocFormat): OutlineData {
  const file = useBoardFile<Outline[]>({
    read: () => api.ReadOutline(path),
    write: (text) => api.WriteOutline(path, text),
    parse: parseOutlinesFile,
    serialize: serializeOutlines,
  });
  const lists = useLoad(() => readLists(path), []);
  const { update } = lists;
  const whileShown = useWhileShown();
  const manuscript = useMemo<Manuscript>(
    () => ({ scenes: lists.data?.scenes ?? [], chapters: lists.data?.chapters ?? [], trash: lists.data?.trash ?? [], projectPath: path }),
    [lists.data, path],
  );

  const [settled, setSettled] = useState(false);
  const { settle } = file;
  const read = file.board !== undefined && lists.data !== undefined;
  useEffect(() => {
    if (settled || !read) return;
    settle((outlines) => settledOutlines(outlines, manuscript));
    setSettled(true);
  }, [settled, read, settle, manuscript]);

  const refreshLists = useCallback(async () => {
    const fresh = await whileShown(readLists(path));
    update(() => fresh);
  }, [path, whileShown, update]);

  // One document at a time, so that two quick presses never pick the same name.
  const live = useRef({ lists: lists.data, format });
  live.current = { lists: lists.data, format };
  const creating = useRef(false);
  const createDocument = useCallback(
    async (kind: DocKind): Promise<string | null> => {
      const held = live.current.lists;
      if (creating.current || !held) return null;
      creating.current = true;
      try {
        const names = (kind === "scene" ? held.scenes : held.chapters).map((doc) => doc.filename);
        const { filename, number } = nextDocName(names, kind, docExtension(live.current.format));
        const title = `${kind === "scene" ? "Scene" : "Chapter"} ${number}`;
        const text = joinDocument(title, "", live.current.format);
        await whileShown(kind === "scene" ? api.WriteScene(path, filename, text) : api.WriteChapter(path, filename, text));
        const listed = await whileShown(kind === "scene" ? api.ListScenes(path) : api.ListChapters(path));
        update((data) => (kind === "scene" ? { ...data, scenes: listed } : { ...data, chapters: listed }));
        return filename;
      } finally {
        creating.current = false;
      }
    },
    [path, whileShown, update],
  );

  const docSaved = useCallback(
    (kind: DocKind, filename: string, title: string, wordCount: number) =>
      update((data) =>
        kind === "scene"
          ? { ...data, scenes: upsertDoc(data.scenes, { filename, title, wordCount }) }
          : { ...data, chapters: upsertDoc(data.chapters, { filename, title, wordCount }) },
      ),
    [update],
  );

  const shown = settled ? file.board : undefined;
  return {
    outlines: shown,
    manuscript,
    loadError: file.loadError || lists.error,
    readOnly: shown !== undefined && file.readOnly,
    save: file.save,
    edit: file.edit,
    latest: file.latest,
    refreshLists,
    createDocument,
    docSaved,
  };
}
