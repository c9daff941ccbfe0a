import { useCallback, useEffect, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { api } from "../../bridge";
import {
  BOARD_HEIGHT,
  BOARD_WIDTH,
  BUTTON_ZOOM_STEP,
  DRAG_THRESHOLD,
  HIGHLIGHT_MS,
  INITIAL_VIEW,
  boardPoint,
  centredOn,
  connectNotes,
  importedLines,
  importGrid,
  movedNote,
  noteAround,
  noteCentre,
  noteColors,
  notePayload,
  parseNoteBoardFile,
  resizedNote,
  serializeNoteBoard,
  threadPayload,
  threadTrashText,
  wheelFactor,
  withoutNote,
  zoomAbout,
  type BoardView,
  type NoteBoard,
  type Point,
  type StickyNote,
} from "../../model/note-board";
import { newId } from "../../model/ids";
import { trashTitle } from "../../model/trash-records";
import type { SaveState } from "../../shared/autosave";
import { READ_ONLY_MESSAGE, useBoardFile } from "../../shared/board-file";
import { IconButton } from "../../shared/IconButton";
import { sendToTrash } from "../../shared/send-to-trash";
import type { SectionProps } from "../../shared/section-props";
import { StickyNoteCard, type NoteHandle } from "./StickyNoteCard";
import { useDrawnNotes } from "./use-drawn-notes";
import "./noteboard.css";

interface Pan {
  pointerId: number;
  start: Point;
  startView: BoardView;
  moved: boolean;
}

type NoteDrag =
  | { kind: "move"; pointerId: number; noteId: string; start: Point; startPosition: Point }
  | { kind: "resize"; pointerId: number; noteId: string; start: Point; startSize: { w: number; h: number } }
  | { kind: "thread"; pointerId: number; noteId: string };

function statusText({ status }: SaveState, importFailed: boolean): string {
  if (importFailed || status === "error") return "Save failed";
  return status === "unsaved" ? "Saving…" : status === "saved" ? "Saved" : "";
}

/** Keys typed into a text field are the field's. */
function inTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));
}

const changeNote = (id: string, change: (note: StickyNote) => StickyNote) => (board: NoteBoard) => ({
  ...board,
  notes: board.notes.map((note) => (note.id === id ? change(note) : note)),
});

export function NoteBoardView({ project, focusTarget }: SectionProps) {
  const path = project.path;
  const file = useBoardFile<NoteBoard>({
    read: () => api.ReadNoteBoard(path),
    write: (text) => api.WriteNoteBoard(path, text),
    parse: parseNoteBoardFile,
    serialize: serializeNoteBoard,
  });
  const { board, edit, latest, readOnly } = file;
  const [view, setView] = useState<BoardView>(INITIAL_VIEW);
  const viewRef = useRef(view);
  viewRef.current = view;
  const [draftEnd, setDraftEnd] = useState<Point | null>(null);
  const [selectedThread, setSelectedThread] = useState<string | null>(null);
  const [paletteNote, setPaletteNote] = useState<string | null>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [importFailed, setImportFailed] = useState(false);
  const viewport = useRef<HTMLDivElement>(null);
  const pan = useRef<Pan | null>(null);
  // The click that ends a pan does nothing more.
  const clickIgnored = useRef(false);
  const drag = useRef<NoteDrag | null>(null);
  const drawn = useDrawnNotes(board, view, setView, viewport, [drag.current?.noteId ?? null, highlighted, paletteNote]);
  const { byId } = drawn;

  const change = useCallback(
    (next: (held: NoteBoard) => NoteBoard) => {
      setImportFailed(false);
      edit(next);
    },
    [edit],
  );

  const viewportSize = () => {
    const rect = viewport.current?.getBoundingClientRect();
    return rect ? { width: rect.width, height: rect.height } : null;
  };

  /** The board point under a pointer on the screen. */
  const underPointer = (clientX: number, clientY: number): Point => {
    const rect = viewport.current?.getBoundingClientRect();
    return boardPoint(viewRef.current, { x: clientX - (rect?.left ?? 0), y: clientY - (rect?.top ?? 0) });
  };

  // Focus: centre the note and ring it for a while.
  const loaded = board !== undefined;
  useEffect(() => {
    if (!loaded || !focusTarget) return;
    const note = latest()?.notes.find((held) => held.id === focusTarget);
    const size = viewportSize();
    if (!note || !size) return;
    setView((held) => centredOn(held, note, size));
    setHighlighted(note.id);
    const timer = setTimeout(() => setHighlighted((held) => (held === note.id ? null : held)), HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [loaded, focusTarget, latest]);

  // Wheel zoom about the pointer; the page itself must not scroll.
  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const rect = element.getBoundingClientRect();
      const about = { x: event.clientX - rect.left, y: event.clientY - rect.top };
      setView((held) => zoomAbout(held, wheelFactor(event.deltaY), about));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [loaded]);

  const deleteThread = useCallback(
    (id: string) => {
      const held = latest();
      const payload = held && threadPayload(held, id);
      if (!held || !payload || readOnly) return;
      sendToTrash(path, "thread", trashTitle("thread", threadTrashText(held, payload.item)), payload).catch(() => undefined);
      change((current) => ({ ...current, threads: current.threads.filter((thread) => thread.id !== id) }));
      setSelectedThread(null);
    },
    [latest, path, change, readOnly],
  );

  // Delete or Backspace anywhere deletes the selected thread.
  useEffect(() => {
    if (selectedThread === null) return;
    const onKey = (event: KeyboardEvent) => {
      if ((event.key !== "Delete" && event.key !== "Backspace") || inTextField(event.target)) return;
      event.preventDefault();
      deleteThread(selectedThread);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [selectedThread, deleteThread]);

  function zoomButton(factor: number) {
    const size = viewportSize();
    const about = size ? { x: size.width / 2, y: size.height / 2 } : { x: 0, y: 0 };
    setView((held) => zoomAbout(held, factor, about));
  }

  function addNote() {
    const size = viewportSize();
    const centre = size ? boardPoint(view, { x: size.width / 2, y: size.height / 2 }) : { x: 0, y: 0 };
    change((held) => ({ ...held, notes: [...held.notes, noteAround(newId(), centre, held.defaultColor)] }));
  }

  async function importNotes() {
    let text: string;
    try {
      text = await api.ImportNotesText();
    } catch {
      setImportFailed(true);
      return;
    }
    const lines = importedLines(text);
    if (lines.length === 0) return;
    const origin = viewportSize() ? boardPoint(viewRef.current, { x: 40, y: 40 }) : { x: 0, y: 0 };
    change((held) => ({ ...held, notes: [...held.notes, ...importGrid(lines, origin, held.defaultColor)] }));
  }

  function deleteNote(id: string) {
    const held = latest();
    const payload = held && notePayload(held, id);
    if (!held || !payload || readOnly) return;
    sendToTrash(path, "note", trashTitle("note", payload.item.note.text), payload).catch(() => undefined);
    change((current) => withoutNote(current, id));
    setPaletteNote(null);
  }

  // Pointer handling: a press on the board pans; presses on a note's handles
  // drag the note; a press in a note's text is the text's (placing the caret,
  // selecting words), so it never pans.

  function onViewportDown(event: PointerEvent<HTMLDivElement>) {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest(".sticky-note")) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    pan.current = { pointerId: event.pointerId, start: { x: event.clientX, y: event.clientY }, startView: view, moved: false };
  }

  function onHandleDown(event: PointerEvent<HTMLElement>, note: StickyNote, handle: NoteHandle) {
    if (event.button !== 0 || readOnly) return;
    event.stopPropagation();
    event.preventDefault();
    viewport.current?.setPointerCapture(event.pointerId);
    const start = { x: event.clientX, y: event.clientY };
    const pointerId = event.pointerId;
    if (handle === "move") drag.current = { kind: "move", pointerId, noteId: note.id, start, startPosition: { x: note.x, y: note.y } };
    else if (handle === "resize") drag.current = { kind: "resize", pointerId, noteId: note.id, start, startSize: { w: note.w, h: note.h } };
    else {
      drag.current = { kind: "thread", pointerId, noteId: note.id };
      setDraftEnd(underPointer(event.clientX, event.clientY));
    }
  }

  function onPointerMove(event: PointerEvent<HTMLDivElement>) {
    const held = drag.current;
    if (held && held.pointerId === event.pointerId) {
      if (held.kind === "thread") {
        setDraftEnd(underPointer(event.clientX, event.clientY));
        return;
      }
      const travel = { x: event.clientX - held.start.x, y: event.clientY - held.start.y };
      const zoom = viewRef.current.zoom;
      change(
        changeNote(held.noteId, (note) =>
          held.kind === "move" ? movedNote(note, held.startPosition, travel, zoom) : resizedNote(note, held.startSize, travel, zoom),
        ),
      );
      return;
    }
    const panning = pan.current;
    if (!panning || panning.pointerId !== event.pointerId) return;
    const dx = event.clientX - panning.start.x;
    const dy = event.clientY - panning.start.y;
    if (Math.abs(dx) + Math.abs(dy) > DRAG_THRESHOLD) panning.moved = true;
    setView({ ...panning.startView, offsetX: panning.startView.offsetX + dx, offsetY: panning.startView.offsetY + dy });
  }

  function onPointerUp(event: PointerEvent<HTMLDivElement>) {
    const held = drag.current;
    if (held && held.pointerId === event.pointerId) {
      drag.current = null;
      if (held.kind === "thread") {
        setDraftEnd(null);
        const point = underPointer(event.clientX, event.clientY);
        change((current) => connectNotes(current, held.noteId, point));
      }
      return;
    }
    if (pan.current && pan.current.pointerId === event.pointerId) {
      clickIgnored.current = pan.current.moved;
      pan.current = null;
    }
  }

  function onViewportClick(event: MouseEvent<HTMLDivElement>) {
    if (clickIgnored.current) {
      clickIgnored.current = false;
      return;
    }
    if (event.target instanceof Element && event.target.closest(".sticky-note")) return;
    setSelectedThread(null);
    setPaletteNote(null);
  }

  if (board === undefined && file.loadError) {
    return <p className="message noteboard-error">{file.loadError}</p>;
  }

  const drafting = drag.current?.kind === "thread" ? byId.get(drag.current.noteId) : undefined;
  const selected = board?.threads.find((thread) => thread.id === selectedThread);
  const selectedEnds = selected && [byId.get(selected.from), byId.get(selected.to)];

  return (
    <div className="noteboard-view">
      <div className="noteboard-toolbar">
        <button type="button" onClick={addNote} disabled={!board || readOnly}>
          + Sticky note
        </button>
        <span className="toolbar-separator" />
        <span className="toolbar-label">New note color</span>
        <span className="default-swatches">
          {noteColors.map((color) => (
            <button
              key={color}
              type="button"
              className={`swatch${board?.defaultColor === color ? " active" : ""}`}
              title="Default color for new notes"
              aria-label={`Default color ${color}`}
              aria-pressed={board?.defaultColor === color}
              disabled={readOnly}
              style={{ background: color }}
              onClick={() => change((held) => ({ ...held, defaultColor: color }))}
            />
          ))}
        </span>
        <span className="toolbar-separator" />
        <IconButton title="Zoom in" onClick={() => zoomButton(BUTTON_ZOOM_STEP)}>
          +
        </IconButton>
        <IconButton title="Zoom out" onClick={() => zoomButton(1 / BUTTON_ZOOM_STEP)}>
          −
        </IconButton>
        <button type="button" title="Reset view" onClick={() => setView(INITIAL_VIEW)}>
          Reset
        </button>
        <span className="toolbar-separator" />
        <button type="button" title="Import a text file — each line becomes a note" onClick={() => void importNotes()} disabled={!board || readOnly}>
          Import notes
        </button>
        <span className="noteboard-status" role="status">
          {statusText(file.save, importFailed)}
        </span>
      </div>
      {readOnly && <p className="message noteboard-read-only">{READ_ONLY_MESSAGE}</p>}
      <div
        ref={viewport}
        className={`noteboard-viewport${drafting ? " drawing" : ""}`}
        onPointerDown={onViewportDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onClick={onViewportClick}
      >
        <div
          className="board-canvas"
          style={{
            width: BOARD_WIDTH,
            height: BOARD_HEIGHT,
            transform: `translate(${view.offsetX}px, ${view.offsetY}px) scale(${view.zoom})`,
          }}
          {...drawn.canvasEvents}
        >
          <svg className="thread-layer" width={BOARD_WIDTH} height={BOARD_HEIGHT}>
            {drawn.threads.map((thread) => {
              const from = byId.get(thread.from);
              const to = byId.get(thread.to);
              if (!from || !to) return null;
              const a = noteCentre(from);
              const b = noteCentre(to);
              const isSelected = thread.id === selectedThread;
              const select = (event: MouseEvent) => {
                event.stopPropagation();
                setSelectedThread(thread.id);
              };
              return (
                <g key={thread.id} data-thread-id={thread.id}>
                  <line
                    className={`thread-line${isSelected ? " selected" : ""}`}
                    x1={a.x}
                    y1={a.y}
                    x2={b.x}
                    y2={b.y}
                    strokeWidth={(isSelected ? 3 : 2) / view.zoom}
                    onPointerDown={(event) => event.stopPropagation()}
                    onClick={select}
                  />
                  <line
                    className="thread-hit"
                    x1={a.x}
                    y1={a.y}
                    x2={b.x}
                    y2={b.y}
                    strokeWidth={16 / view.zoom}
                    onPointerDown={(event) => event.stopPropagation()}
                    onClick={select}
                  />
                </g>
              );
            })}
          </svg>
          {drawn.notes.map((note) => (
            <StickyNoteCard
              key={note.id}
              note={note}
              readOnly={readOnly}
              highlighted={note.id === highlighted}
              paletteOpen={note.id === paletteNote}
              onHandleDown={(event, handle) => onHandleDown(event, note, handle)}
              onTogglePalette={() => setPaletteNote((open) => (open === note.id ? null : note.id))}
              onColor={(color) => {
                change(changeNote(note.id, (held) => ({ ...held, color })));
                setPaletteNote(null);
              }}
              onDelete={() => deleteNote(note.id)}
              onText={(text) => change(changeNote(note.id, (held) => ({ ...held, text })))}
            />
          ))}
          {selected && selectedEnds?.[0] && selectedEnds[1] && (
            <IconButton
              className="icon-button thread-delete"
              title="Delete thread"
              style={{
                left: (noteCentre(selectedEnds[0]).x + noteCentre(selectedEnds[1]).x) / 2,
                top: (noteCentre(selectedEnds[0]).y + noteCentre(selectedEnds[1]).y) / 2,
                transform: `translate(-50%, -50%) scale(${1 / view.zoom})`,
              }}
              onPointerDown={(event) => event.stopPropagation()}
              onClick={(event) => {
                event.stopPropagation();
                deleteThread(selected.id);
              }}
            >
              ✕
            </IconButton>
          )}
          {drafting && draftEnd && (
            <svg className="draft-layer" width={BOARD_WIDTH} height={BOARD_HEIGHT}>
              <line
                x1={noteCentre(drafting).x}
                y1={noteCentre(drafting).y}
                x2={draftEnd.x}
                y2={draftEnd.y}
                strokeWidth={2 / view.zoom}
                strokeDasharray={`${6 / view.zoom} ${4 / view.zoom}`}
              />
            </svg>
          )}
        </div>
        {board && board.notes.length === 0 && (
          <p className="noteboard-hint">
            Add a sticky note to start pinning ideas, then drag the squiggle in a note’s bottom-left corner to another note to
            connect them.
          </p>
        )}
      </div>
    </div>
  );
}
