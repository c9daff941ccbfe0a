import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge";
import type { ChapterInfo, ManuscriptPart } from "../../bridge/records";
import { docFormat, joinDocument } from "../../model/document";
import { docExtension, nextDocName, type DocKind } from "../../model/file-names";
import { normalizeFocus } from "../../model/focus";
import { newId } from "../../model/ids";
import { manuscriptTarget, parseManuscriptTarget } from "../../model/sections";
import { trashTitle } from "../../model/trash-records";
import { errorMessage } from "../../shared/errors";
import { useLoad, useWhileShown } from "../../shared/load";
import { sendToTrash } from "../../shared/send-to-trash";
import { serialQueue } from "../../shared/serial-queue";
import type { SectionProps } from "../../shared/section-props";
import { DocumentEditor } from "../../editor/DocumentEditor";
import type { Landing, SearchSteps } from "../../editor/find-steps";
import type { EditorHandle } from "../../editor/ProseEditor";
import { DocList } from "./DocList";
import {
  addPart,
  keepLiveParts,
  moveRow,
  nextBaseline,
  selectionAfterDelete,
  sessionWords,
  updateRow,
  wordTotal,
  type ListPlace,
  type Selection,
} from "./rules";
import { sessionBaselines } from "./session-baselines";
import { WordMeter } from "./WordMeter";
import "../../shared/doc-column.css";
import "./manuscript.css";
import { DocColumnHeader } from "../../shared/DocColumnHeader";
import { IconButton } from "../../shared/IconButton";

interface Lists {
  chapters: ChapterInfo[];
  scenes: ChapterInfo[];
  parts: ManuscriptPart[];
}

const NO_ROWS: ChapterInfo[] = [];
const NO_PARTS: ManuscriptPart[] = [];

const sameDoc = (a: Selection | null, kind: DocKind, filename: string) =>
  a !== null && a.kind === kind && a.filename === filename;

export function ManuscriptView({ project, focusTarget, search, workspace, onShown }: SectionProps) {
  const { sidebarShown, focusMode, toggleFocusMode } = workspace;
  const path = project.path;
  const format = docFormat(project.meta.manuscriptFormat);
  const focusSettings = useMemo(() => normalizeFocus(project.meta.focus), [project.meta.focus]);
  const { dailyWordGoal, wordCountGoal } = project.meta;

  // order.json is read, changed and rewritten by each order or parts call.
  const orderWrites = useMemo(() => serialQueue(), []);

  // Loading, and again whenever the folder or the manuscript format changes.
  const lists = useLoad(async (): Promise<Lists> => {
    const [chapters, scenes, listedParts] = await Promise.all([
      api.ListChapters(path),
      api.ListScenes(path),
      api.ListParts(path),
    ]);
    const live = keepLiveParts(listedParts, chapters);
    if (live.dropped) void orderWrites(() => api.SetParts(path, live.parts)).catch(() => undefined);
    return { chapters, scenes, parts: live.parts };
  }, [path, format]);
  const { update } = lists;
  const chapters = lists.data?.chapters ?? NO_ROWS;
  const scenes = lists.data?.scenes ?? NO_ROWS;
  const parts = lists.data?.parts ?? NO_PARTS;
  const loaded = lists.data !== undefined && !lists.loading;

  const [selected, setSelected] = useState<Selection | null>(null);
  const [listShown, setListShown] = useState(true);
  const [message, setMessage] = useState("");
  const [creating, setCreating] = useState(false);
  const [dragSource, setDragSource] = useState<ListPlace | null>(null);
  const [dropHighlight, setDropHighlight] = useState<ListPlace | null>(null);
  const [baseline, setBaseline] = useState<number | null>(null);
  const [rowFocus, setRowFocus] = useState<Selection | null>(null);
  const newChapterButton = useRef<HTMLButtonElement>(null);

  const editor = useRef<EditorHandle | null>(null);
  // Parts as last drawn, for steps that finish after an await.
  const latestParts = useRef(parts);
  latestParts.current = parts;
  const whileShown = useWhileShown();

  const fail = useCallback((failure: unknown) => setMessage(errorMessage(failure)), []);

  useEffect(() => {
    if (lists.error) setMessage(lists.error);
  }, [lists.error]);

  // Once loaded, the first chapter opens when nothing is open yet.
  const firstChapter = chapters[0]?.filename;
  useEffect(() => {
    if (loaded && firstChapter !== undefined) setSelected((held) => held ?? { kind: "chapter", filename: firstChapter });
    // Only a finished load selects; later changes of the list do not.
  }, [loaded]);

  // A jump from search lands on its match in the document it opens, once:
  // the landing is forgotten when another document is opened.
  const [landed, setLanded] = useState<{ doc: Selection; landing: Landing } | null>(null);
  const landing = search?.landing ?? null;
  useEffect(() => {
    const target = parseManuscriptTarget(focusTarget);
    if (!target) return;
    setSelected(target);
    setListShown(true);
    setLanded(landing && { doc: target, landing });
  }, [focusTarget, landing]);
  useEffect(() => {
    setLanded((held) => (held && sameDoc(selected, held.doc.kind, held.doc.filename) ? held : null));
    if (selected) onShown?.(manuscriptTarget(selected));
  }, [selected, onShown]);
  const editorSearch = useMemo((): SearchSteps | null => {
    const lands = landed !== null && sameDoc(selected, landed.doc.kind, landed.doc.filename);
    return search && { ...search, landing: lands ? landed.landing : null };
  }, [search, landed, selected]);

  const total = wordTotal(chapters, scenes);
  useEffect(() => {
    if (!loaded) {
      setBaseline(null);
      return;
    }
    const start = nextBaseline(sessionBaselines.get(path), total);
    sessionBaselines.set(path, start);
    setBaseline(start);
  }, [loaded, total, path]);

  function resetSession() {
    sessionBaselines.set(path, total);
    setBaseline(total);
  }

  function setRows(kind: DocKind, rows: ChapterInfo[]) {
    update((held) => (kind === "chapter" ? { ...held, chapters: rows } : { ...held, scenes: rows }));
  }

  async function reloadDocs(): Promise<[ChapterInfo[], ChapterInfo[]]> {
    const listed = await whileShown(Promise.all([api.ListChapters(path), api.ListScenes(path)]));
    update((held) => ({ ...held, chapters: listed[0], scenes: listed[1] }));
    return listed;
  }

  // Only from the loaded list: before it (or after a failed load) the next
  // free name is unknown, and guessing would overwrite chapter 1.
  async function newChapter() {
    if (creating || !loaded) return;
    setMessage("");
    setCreating(true);
    const { filename, number } = nextDocName(
      chapters.map((chapter) => chapter.filename),
      "chapter",
      docExtension(format),
    );
    try {
      await whileShown(api.WriteChapter(path, filename, joinDocument(`Chapter ${number}`, "", format)));
      setRows("chapter", await whileShown(api.ListChapters(path)));
      setSelected({ kind: "chapter", filename });
    } catch (failure) {
      fail(failure);
    }
    setCreating(false);
  }

  // The open document's pending change must not be written to a file that is
  // about to leave the manuscript folder, nor a write still running land
  // after it left: that would make the file anew beside its copy in the trash.
  async function releaseIfOpen(kind: DocKind, filename: string): Promise<boolean> {
    const open = sameDoc(selected, kind, filename);
    if (open) await editor.current?.discard();
    return open;
  }

  async function moveToTrash(kind: DocKind, index: number) {
    const row = (kind === "chapter" ? chapters : scenes)[index];
    if (!row) return;
    setMessage("");
    try {
      const wasOpen = await releaseIfOpen(kind, row.filename);
      await whileShown(kind === "chapter" ? api.DeleteChapter(path, row.filename) : api.DeleteScene(path, row.filename));
      const [listedChapters, listedScenes] = await reloadDocs();
      // The neighbouring row takes the place, and the keyboard focus of the row's gone "✕".
      const neighbour = selectionAfterDelete(kind, index, listedChapters, listedScenes);
      if (wasOpen) setSelected(neighbour);
      if (neighbour) setRowFocus(neighbour);
      else newChapterButton.current?.focus();
    } catch (failure) {
      fail(failure);
    }
  }

  async function makeChapter(index: number) {
    const row = scenes[index];
    if (!row) return;
    setMessage("");
    try {
      const wasOpen = await releaseIfOpen("scene", row.filename);
      const chapterName = await whileShown(api.PromoteSceneToChapter(path, row.filename));
      await reloadDocs();
      if (wasOpen) setSelected({ kind: "chapter", filename: chapterName });
    } catch (failure) {
      fail(failure);
    }
  }

  function storeParts(next: ManuscriptPart[]) {
    void orderWrites(() => api.SetParts(path, next)).catch(fail);
  }

  function setParts(next: ManuscriptPart[]) {
    latestParts.current = next;
    update((held) => ({ ...held, parts: next }));
  }

  function addPartAbove(filename: string) {
    const next = addPart(parts, filename, newId());
    if (!next) return;
    setParts(next);
    storeParts(next);
  }

  function editPartLabel(id: string, label: string) {
    setParts(latestParts.current.map((part) => (part.id === id ? { ...part, label } : part)));
  }

  // Finished even when the view closes meanwhile: the part is in the trash by
  // then, and a divider left in order.json would come back twice on restore.
  async function removePart(part: ManuscriptPart) {
    const index = latestParts.current.findIndex((held) => held.id === part.id);
    if (index < 0) return;
    await sendToTrash(path, "part", trashTitle("part", part.label), { parent: "", index, item: part }).catch(
      () => undefined,
    );
    const next = latestParts.current.filter((held) => held.id !== part.id);
    setParts(next);
    storeParts(next);
  }

  function drop(target: ListPlace) {
    const source = dragSource;
    endDrag();
    if (source && source.kind === target.kind) reorder(target.kind, source.index, target.index);
  }

  // Alt+Up puts the row before the one above it, Alt+Down after the one below.
  function moveByKey({ kind, index }: ListPlace, step: -1 | 1) {
    const moved = reorder(kind, index, step < 0 ? index - 1 : index + 2);
    if (moved) setRowFocus({ kind, filename: moved });
  }

  /** Moves a row as a drop at `target` does, stores the order, and names the row moved. */
  function reorder(kind: DocKind, source: number, target: number): string | null {
    const list = kind === "chapter" ? chapters : scenes;
    if (target < 0 || target > list.length) return null;
    const next = moveRow(list, source, target);
    if (!next) return null;
    setRows(kind, next);
    const names = next.map((row) => row.filename);
    void orderWrites(() => api.SetManuscriptOrder(path, kind, names)).catch(fail);
    return list[source]?.filename ?? null;
  }

  function endDrag() {
    setDragSource(null);
    setDropHighlight(null);
  }

  const clearRowFocus = useCallback(() => setRowFocus(null), []);

  const onSaved = useCallback(
    (kind: DocKind, filename: string, title: string, wordCount: number) =>
      update((held) =>
        kind === "chapter"
          ? { ...held, chapters: updateRow(held.chapters, filename, title, wordCount) }
          : { ...held, scenes: updateRow(held.scenes, filename, title, wordCount) },
      ),
    [update],
  );

  // What both lists share: selection, dragging, and sending rows to the trash.
  const listProps = {
    selected,
    dragSource,
    dropHighlight,
    onSelect: setSelected,
    onDragStart: setDragSource,
    onHighlight: setDropHighlight,
    onDrop: drop,
    onDragEnd: endDrag,
    onTrash: (place: ListPlace) => void moveToTrash(place.kind, place.index),
    onMove: moveByKey,
    focusRow: rowFocus,
    onRowFocused: clearRowFocus,
  };
  const listVisible = listShown && !focusMode;
  const showSession = dailyWordGoal > 0 && baseline !== null;
  const showTotal = wordCountGoal > 0;

  return (
    <div className="manuscript">
      {listVisible && (
        <aside className="doc-column" aria-label="Chapters and scenes">
          <DocColumnHeader title="Chapters" onHide={() => setListShown(false)} />
          <div className="doc-column-scroll">
            <DocList
              kind="chapter"
              rows={chapters}
              parts={parts}
              {...listProps}
              onAddPart={addPartAbove}
              onEditPart={editPartLabel}
              onStoreParts={() => storeParts(latestParts.current)}
              onRemovePart={(part) => void removePart(part)}
            />
            <button
              ref={newChapterButton}
              type="button"
              className="new-doc"
              disabled={creating || !loaded}
              onClick={() => void newChapter()}
            >
              + New Chapter
            </button>
            {scenes.length > 0 && (
              <>
                <h2 className="doc-column-heading">Scenes</h2>
                <p className="doc-column-hint">From the outline · manuscript/scenes/</p>
                <DocList
                  kind="scene"
                  rows={scenes}
                  parts={[]}
                  {...listProps}
                  onMakeChapter={(index) => void makeChapter(index)}
                />
              </>
            )}
          </div>
          {selected && message && (
            <p className="doc-column-message" role="alert">
              {message}
            </p>
          )}
          {loaded && (showSession || showTotal) && (
            <div className="progress">
              {showSession && baseline !== null && (
                <WordMeter
                  label="This session"
                  value={sessionWords(total, baseline)}
                  goal={dailyWordGoal}
                  onReset={resetSession}
                />
              )}
              {showTotal && <WordMeter label="Manuscript" value={total} goal={wordCountGoal} />}
            </div>
          )}
        </aside>
      )}
      <div className="editor-pane">
        {!listShown && sidebarShown && !focusMode && (
          <IconButton
            className="icon-button show-list"
            title="Show chapters"
            onClick={() => setListShown(true)}
          >
            ☰
          </IconButton>
        )}
        {selected ? (
          <>
            <button
              type="button"
              className={`focus-toggle${focusMode ? " on" : ""}`}
              title={focusMode ? "Exit focus mode (Esc)" : "Focus mode"}
              onClick={toggleFocusMode}
            >
              <span aria-hidden="true">◐</span> Focus mode
            </button>
            <DocumentEditor
              key={`${selected.kind}:${selected.filename}`}
              path={path}
              doc={selected}
              format={format}
              focusMode={focusMode}
              focusSettings={focusSettings}
              handle={editor}
              search={editorSearch}
              onSaved={onSaved}
            />
          </>
        ) : (
          <div className="manuscript-empty">
            <h1>Manuscript</h1>
            {message ? (
              <p className="message" role="alert">
                {message}
              </p>
            ) : (
              loaded && <p className="dim">No chapters yet — create one to start writing.</p>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
