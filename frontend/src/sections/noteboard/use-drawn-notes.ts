// Which notes and threads of the board are mounted: those near the viewport
// (the topmost of a crowd), and always the note that holds the focus or is
// dragged or highlighted. Tab out of a note goes on to the next note in
// stacking order as ever; when that note is out of view (or not mounted) the
// board is first centred on it.

import {
  type Dispatch,
  type FocusEvent,
  type KeyboardEvent,
  type RefObject,
  type SetStateAction,
  useEffect,
  useMemo,
  useState,
} from "react";
import {
  centredOn,
  drawnArea,
  noteInView,
  notesToDraw,
  threadsToDraw,
  type BoardView,
  type NoteBoard,
  type NoteThread,
  type StickyNote,
} from "../../model/note-board";

interface Size {
  width: number;
  height: number;
}

export interface DrawnNotes {
  notes: StickyNote[];
  threads: NoteThread[];
  /** Every note of the board by id, drawn or not. */
  byId: ReadonlyMap<string, StickyNote>;
  /** For the board canvas: keeps the focused note mounted and leads Tab to a note out of view. */
  canvasEvents: {
    onFocus(event: FocusEvent): void;
    onBlur(event: FocusEvent): void;
    onKeyDown(event: KeyboardEvent): void;
  };
}

const noteIdOf = (target: EventTarget | null) =>
  target instanceof Element ? (target.closest<HTMLElement>(".sticky-note")?.dataset["noteId"] ?? null) : null;

/** The places Tab stops at in a note, in order. */
const tabStops = (card: Element) => [...card.querySelectorAll<HTMLElement>("button:not(:disabled), textarea")];

/** The viewport's size, followed as it changes. */
function useSize(element: RefObject<HTMLElement>): Size | null {
  const [size, setSize] = useState<Size | null>(null);
  useEffect(() => {
    const held = element.current;
    if (!held) return;
    const measure = () => setSize({ width: held.clientWidth, height: held.clientHeight });
    measure();
    const watch = new ResizeObserver(measure);
    watch.observe(held);
    return () => watch.disconnect();
  }, [element]);
  return size;
}

export function useDrawnNotes(
  board: NoteBoard | undefined,
  view: BoardView,
  setView: Dispatch<SetStateAction<BoardView>>,
  viewport: RefObject<HTMLElement>,
  /** Notes mounted wherever they are (dragged, highlighted, with an open palette). */
  kept: readonly (string | null)[],
): DrawnNotes {
  const size = useSize(viewport);
  const [focused, setFocused] = useState<string | null>(null);
  // A note Tab is moving to, with the stop to take: its first, or its last for Shift+Tab.
  const [tabbingTo, setTabbingTo] = useState<{ id: string; last: boolean } | null>(null);

  const notes = useMemo(() => board?.notes ?? [], [board?.notes]);
  const byId = useMemo(() => new Map(notes.map((note) => [note.id, note])), [notes]);
  const area = size && drawnArea(view, size);
  const areaKey = area ? `${area.left} ${area.top} ${area.right} ${area.bottom}` : "";
  const keep = [focused, tabbingTo?.id ?? null, ...kept];
  const keepKey = keep.join("\n");
  const drawn = useMemo(
    () => (area ? notesToDraw(notes, area, new Set(keep.filter((id) => id !== null))) : []),
    // The area and the kept ids are compared by their keys: a pan redraws only when the area steps.
    [notes, areaKey, keepKey],
  );
  const threads = useMemo(
    () => (area && board ? threadsToDraw(board.threads, byId, area) : []),
    [board?.threads, byId, areaKey],
  );

  useEffect(() => {
    if (!tabbingTo) return;
    const card = viewport.current?.querySelector(`.sticky-note[data-note-id="${CSS.escape(tabbingTo.id)}"]`);
    if (!card) return;
    const stops = tabStops(card);
    (tabbingTo.last ? stops.at(-1) : stops[0])?.focus({ preventScroll: true });
    setTabbingTo(null);
  }, [tabbingTo, drawn, viewport]);

  function onKeyDown(event: KeyboardEvent) {
    if (event.key !== "Tab" || !size || !(event.target instanceof Element)) return;
    const card = event.target.closest(".sticky-note");
    const stops = card ? tabStops(card) : [];
    if (event.target !== (event.shiftKey ? stops[0] : stops.at(-1))) return;
    const index = notes.findIndex((note) => note.id === noteIdOf(card));
    const next = index < 0 ? undefined : notes[index + (event.shiftKey ? -1 : 1)];
    if (!next || (noteInView(next, view, size) && drawn.includes(next))) return;
    event.preventDefault();
    setView((held) => centredOn(held, next, size));
    setTabbingTo({ id: next.id, last: event.shiftKey });
  }

  return {
    notes: drawn,
    threads,
    byId,
    canvasEvents: {
      onFocus: (event) => setFocused(noteIdOf(event.target)),
      onBlur: (event) => setFocused(noteIdOf(event.relatedTarget)),
      onKeyDown,
    },
  };
}
