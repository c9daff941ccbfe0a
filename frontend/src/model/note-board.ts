// noteboard.json: sticky notes on a fixed-size board, joined by threads. The
// geometry rules of the board (keeping notes on it, resizing, zooming about a
// point, hitting a note) live here too, apart from the view.

import {
  BoardReader,
  isObject,
  optionalString,
  readBoardFile,
  readChoice,
  readNumberWithin,
  readString,
  serializeBoard,
  type BoardRead,
  type JsonObject,
  type KeyOrder,
} from "./board-file";
import { newId } from "./ids";
import { damagedItem, insertAt, type TrashPayload } from "./trash-payload";

export const BOARD_WIDTH = 5000;
export const BOARD_HEIGHT = 3500;
export const NEW_NOTE_WIDTH = 200;
export const NEW_NOTE_HEIGHT = 160;
export const MIN_NOTE_WIDTH = 120;
export const MIN_NOTE_HEIGHT = 90;
export const GRID_SPACING = 72;
export const MIN_ZOOM = 0.2;
export const MAX_ZOOM = 4;
export const WHEEL_ZOOM_RATE = 0.0015;
export const BUTTON_ZOOM_STEP = 1.2;
export const IMPORT_SPACING = 24;
export const HIGHLIGHT_MS = 2000;
export const DRAG_THRESHOLD = 3;

/** In swatch order; the first is the fallback and a new board's default. */
export const noteColors = ["#bfbfbf", "#71a668", "#6a86b0", "#76568f", "#ab5c74", "#b89d6e", "#4c5b6b"] as const;
export type NoteColor = (typeof noteColors)[number];
export const FALLBACK_NOTE_COLOR: NoteColor = noteColors[0];

export interface StickyNote {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
  color: NoteColor;
  text: string;
}

export interface NoteThread {
  id: string;
  from: string;
  to: string;
}

export interface NoteBoard {
  defaultColor: NoteColor;
  /** In stacking order: later notes lie on top. */
  notes: StickyNote[];
  threads: NoteThread[];
}

export function emptyNoteBoard(): NoteBoard {
  return { defaultColor: FALLBACK_NOTE_COLOR, notes: [], threads: [] };
}

// Reading and writing

/** Sizes and positions are pulled onto the board: a note off it or larger than it could not be reached or deleted. */
function readNote(from: JsonObject): StickyNote | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  const w = readNumberWithin(from, "w", NEW_NOTE_WIDTH, MIN_NOTE_WIDTH, BOARD_WIDTH);
  const h = readNumberWithin(from, "h", NEW_NOTE_HEIGHT, MIN_NOTE_HEIGHT, BOARD_HEIGHT);
  return {
    id,
    x: readNumberWithin(from, "x", 0, 0, BOARD_WIDTH - w),
    y: readNumberWithin(from, "y", 0, 0, BOARD_HEIGHT - h),
    w,
    h,
    color: readChoice(from, "color", noteColors, FALLBACK_NOTE_COLOR),
    text: readString(from, "text"),
  };
}

function readThread(from: JsonObject): NoteThread | null {
  const id = optionalString(from, "id");
  const start = optionalString(from, "from");
  const end = optionalString(from, "to");
  if (id === undefined || start === undefined || end === undefined) return null;
  return { id, from: start, to: end };
}

/** A thread joins two different notes that are both on the board. */
function joinsNotes(thread: NoteThread, ids: ReadonlySet<string>): boolean {
  return thread.from !== thread.to && ids.has(thread.from) && ids.has(thread.to);
}

/** Never fails: bad notes are repaired or dropped, threads to missing notes dropped. */
export function parseNoteBoardFile(text: string): BoardRead<NoteBoard> {
  return readBoardFile(text, emptyNoteBoard, (from, reader) => {
    const notes = reader.records(from, "notes", readNote);
    const ids = new Set(notes.map((note) => note.id));
    return {
      defaultColor: readChoice(from, "defaultColor", noteColors, FALLBACK_NOTE_COLOR),
      notes,
      threads: reader.records(from, "threads", readThread).filter((thread) => joinsNotes(thread, ids)),
    };
  });
}

export function parseNoteBoard(text: string): NoteBoard {
  return parseNoteBoardFile(text).board;
}


const noteOrder: KeyOrder<StickyNote> = ["id", "x", "y", "w", "h", "color", "text"];
const threadOrder: KeyOrder<NoteThread> = ["id", "from", "to"];
const boardOrder: KeyOrder<NoteBoard> = ["defaultColor", ["notes", noteOrder], ["threads", threadOrder]];

export function serializeNoteBoard(board: NoteBoard): string {
  return serializeBoard(board, boardOrder);
}

// Geometry

export interface Point {
  x: number;
  y: number;
}

/** The note's top-left kept on the board, in whole units. */
export function keepOnBoard(x: number, y: number, w: number, h: number): Point {
  return {
    x: Math.round(Math.max(0, Math.min(BOARD_WIDTH - w, x))),
    y: Math.round(Math.max(0, Math.min(BOARD_HEIGHT - h, y))),
  };
}

/** The note moved from its start position by a pointer travel on screen. */
export function movedNote(note: StickyNote, start: Point, travel: Point, zoom: number): StickyNote {
  const at = keepOnBoard(start.x + travel.x / zoom, start.y + travel.y / zoom, note.w, note.h);
  return { ...note, ...at };
}

/** The note resized from its start size by a pointer travel: never below the smallest, never off the board. */
export function resizedNote(note: StickyNote, start: { w: number; h: number }, travel: Point, zoom: number): StickyNote {
  return {
    ...note,
    w: Math.round(Math.min(BOARD_WIDTH - note.x, Math.max(MIN_NOTE_WIDTH, start.w + travel.x / zoom))),
    h: Math.round(Math.min(BOARD_HEIGHT - note.y, Math.max(MIN_NOTE_HEIGHT, start.h + travel.y / zoom))),
  };
}

export function noteCentre(note: StickyNote): Point {
  return { x: note.x + note.w / 2, y: note.y + note.h / 2 };
}

/** The topmost note under a board point, edges included. */
export function noteAt(notes: readonly StickyNote[], point: Point): StickyNote | undefined {
  for (let i = notes.length - 1; i >= 0; i--) {
    const note = notes[i];
    if (!note) continue;
    if (point.x >= note.x && point.x <= note.x + note.w && point.y >= note.y && point.y <= note.y + note.h) return note;
  }
  return undefined;
}

/** The board with a thread from `from` to the note under `point`, or the board itself when none may be drawn. */
export function connectNotes(board: NoteBoard, from: string, point: Point, makeId: () => string = newId): NoteBoard {
  const hit = noteAt(board.notes, point);
  if (!hit || hit.id === from) return board;
  const joined = board.threads.some(
    (thread) => (thread.from === from && thread.to === hit.id) || (thread.from === hit.id && thread.to === from),
  );
  if (joined) return board;
  return { ...board, threads: [...board.threads, { id: makeId(), from, to: hit.id }] };
}

/** Zoom and the screen position of the board's top-left corner in the viewport. */
export interface BoardView {
  zoom: number;
  offsetX: number;
  offsetY: number;
}

export const INITIAL_VIEW: BoardView = { zoom: 1, offsetX: 0, offsetY: 0 };

/** The view zoomed by `factor` within the range, keeping the board point under `about` (viewport coordinates) fixed. */
export function zoomAbout(view: BoardView, factor: number, about: Point): BoardView {
  const zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, view.zoom * factor));
  const scale = zoom / view.zoom;
  return {
    zoom,
    offsetX: about.x - (about.x - view.offsetX) * scale,
    offsetY: about.y - (about.y - view.offsetY) * scale,
  };
}

export function wheelFactor(deltaY: number): number {
  return Math.exp(-WHEEL_ZOOM_RATE * deltaY);
}

/** The board point under a point of the viewport (relative to its top-left corner). */
export function boardPoint(view: BoardView, inViewport: Point): Point {
  return { x: (inViewport.x - view.offsetX) / view.zoom, y: (inViewport.y - view.offsetY) / view.zoom };
}

/** The view that puts the note's centre at the viewport's centre. */
export function centredOn(view: BoardView, note: StickyNote, viewport: { width: number; height: number }): BoardView {
  const centre = noteCentre(note);
  return {
    zoom: view.zoom,
    offsetX: viewport.width / 2 - centre.x * view.zoom,
    offsetY: viewport.height / 2 - centre.y * view.zoom,
  };
}

// What is drawn: a board may hold 20,000 notes, of which only those near the
// viewport are mounted, and of a crowd there only the topmost.

/** A box on the board, in board units. */
export interface Area {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Screen pixels drawn around the viewport, so that a short pan shows notes already there. */
export const DRAW_MARGIN = 400;
/** At most this many notes near the viewport are mounted: the topmost, which hide those below. */
export const MOST_DRAWN = 500;
// The drawn area's edges move in steps of this many board units, so that a pan
// redraws the board's notes only now and then.
const AREA_STEP = 500;

const stepDown = (value: number) => Math.floor(value / AREA_STEP) * AREA_STEP;
const stepUp = (value: number) => Math.ceil(value / AREA_STEP) * AREA_STEP;

/** The board under the viewport grown by `DRAW_MARGIN` screen pixels, its edges moved out to whole steps. */
export function drawnArea(view: BoardView, viewport: { width: number; height: number }): Area {
  const from = boardPoint(view, { x: -DRAW_MARGIN, y: -DRAW_MARGIN });
  const to = boardPoint(view, { x: viewport.width + DRAW_MARGIN, y: viewport.height + DRAW_MARGIN });
  return { left: stepDown(from.x), top: stepDown(from.y), right: stepUp(to.x), bottom: stepUp(to.y) };
}

function noteArea(note: StickyNote): Area {
  return { left: note.x, top: note.y, right: note.x + note.w, bottom: note.y + note.h };
}

const meets = (a: Area, b: Area) => a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;

/**
 * The notes to mount, in stacking order: the topmost `MOST_DRAWN` of those
 * that meet `area`, and always those in `keep` (the focused, dragged or
 * highlighted note).
 */
export function notesToDraw(notes: readonly StickyNote[], area: Area, keep: ReadonlySet<string>): StickyNote[] {
  const drawn: StickyNote[] = [];
  let near = 0;
  for (let i = notes.length - 1; i >= 0; i--) {
    const note = notes[i];
    if (!note) continue;
    const shown = near < MOST_DRAWN && meets(noteArea(note), area);
    if (shown) near++;
    if (shown || keep.has(note.id)) drawn.push(note);
  }
  return drawn.reverse();
}

/** The threads whose line may cross `area` (the box around the line meets it). */
export function threadsToDraw(threads: readonly NoteThread[], notes: ReadonlyMap<string, StickyNote>, area: Area): NoteThread[] {
  return threads.filter((thread) => {
    const from = notes.get(thread.from);
    const to = notes.get(thread.to);
    if (!from || !to) return false;
    const a = noteCentre(from);
    const b = noteCentre(to);
    const line = { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), right: Math.max(a.x, b.x), bottom: Math.max(a.y, b.y) };
    return meets(line, area);
  });
}

/** Whether the whole note lies inside the viewport. */
export function noteInView(note: StickyNote, view: BoardView, viewport: { width: number; height: number }): boolean {
  const from = boardPoint(view, { x: 0, y: 0 });
  const to = boardPoint(view, { x: viewport.width, y: viewport.height });
  const box = noteArea(note);
  return from.x <= box.left && from.y <= box.top && to.x >= box.right && to.y >= box.bottom;
}

// New notes

export function newNote(id: string, at: Point, color: NoteColor, text = ""): StickyNote {
  const kept = keepOnBoard(at.x, at.y, NEW_NOTE_WIDTH, NEW_NOTE_HEIGHT);
  return { id, ...kept, w: NEW_NOTE_WIDTH, h: NEW_NOTE_HEIGHT, color, text };
}

/** A new note centred on a board point. */
export function noteAround(id: string, centre: Point, color: NoteColor): StickyNote {
  return newNote(id, { x: centre.x - NEW_NOTE_WIDTH / 2, y: centre.y - NEW_NOTE_HEIGHT / 2 }, color);
}

/** The trimmed, non-blank lines of an imported text. */
export function importedLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/** One note per line in a grid of about as many columns as rows, from `origin`, in file order. */
export function importGrid(lines: readonly string[], origin: Point, color: NoteColor, makeId: () => string = newId): StickyNote[] {
  const columns = Math.max(1, Math.ceil(Math.sqrt(lines.length)));
  const stepX = NEW_NOTE_WIDTH + IMPORT_SPACING;
  const stepY = NEW_NOTE_HEIGHT + IMPORT_SPACING;
  return lines.map((line, j) =>
    newNote(makeId(), { x: origin.x + (j % columns) * stepX, y: origin.y + Math.floor(j / columns) * stepY }, color, line),
  );
}

// Trash

/** A note's label in a thread's trash title: its first line, or "note" when it is gone. */
function noteLabel(board: NoteBoard, id: string): string {
  const note = board.notes.find((held) => held.id === id);
  return note ? (note.text.split("\n")[0] ?? "") : "note";
}

export function threadTrashText(board: NoteBoard, thread: NoteThread): string {
  return `${noteLabel(board, thread.from)} → ${noteLabel(board, thread.to)}`;
}

export interface TrashedNote {
  note: StickyNote;
  threads: NoteThread[];
}

/** What the trash keeps for a note: the note and every thread that starts or ends at it. */
export function notePayload(board: NoteBoard, noteId: string): TrashPayload<TrashedNote> | null {
  const index = board.notes.findIndex((note) => note.id === noteId);
  const note = board.notes[index];
  if (!note) return null;
  const threads = board.threads.filter((thread) => thread.from === noteId || thread.to === noteId);
  return { parent: "", index, item: { note, threads } };
}

export function withoutNote(board: NoteBoard, noteId: string): NoteBoard {
  return {
    ...board,
    notes: board.notes.filter((note) => note.id !== noteId),
    threads: board.threads.filter((thread) => thread.from !== noteId && thread.to !== noteId),
  };
}

export function threadPayload(board: NoteBoard, threadId: string): TrashPayload<NoteThread> | null {
  const index = board.threads.findIndex((thread) => thread.id === threadId);
  const thread = board.threads[index];
  return thread ? { parent: "", index, item: thread } : null;
}

export type NoteBoardItemKind = "note" | "thread";

/**
 * The board with a trashed note or thread put back at its old place, as it
 * was stored. A note brings back those of its threads whose notes are both
 * on the board and that are not there already; a thread needs both notes.
 * Throws when the item cannot go back.
 */
export function insertNoteBoardItem(board: NoteBoard, kind: NoteBoardItemKind, payload: TrashPayload): NoteBoard {
  const { index, item } = payload;
  if (!isObject(item)) throw damagedItem();
  if (kind === "thread") {
    const thread = readThread(item);
    if (!thread) throw damagedItem();
    const ids = new Set(board.notes.map((note) => note.id));
    if (!joinsNotes(thread, ids)) throw new Error("One of the notes this thread connected is gone.");
    return { ...board, threads: insertAt(board.threads, index, thread) };
  }
  const stored = item["note"];
  const note = isObject(stored) ? readNote(stored) : null;
  if (!note) throw damagedItem();
  const notes = insertAt(board.notes, index, note);
  const ids = new Set(notes.map((held) => held.id));
  const threads = [...board.threads];
  for (const thread of new BoardReader().objects(item, "threads", readThread)) {
    if (joinsNotes(thread, ids) && !threads.some((held) => held.id === thread.id)) threads.push(thread);
  }
  return { ...board, notes, threads };
}
