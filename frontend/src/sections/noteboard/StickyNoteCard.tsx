import type { PointerEvent } from "react";
import { noteColors, type NoteColor, type StickyNote } from "../../model/note-board";
import { IconButton } from "../../shared/IconButton";

export type NoteHandle = "move" | "resize" | "thread";

interface StickyNoteCardProps {
  note: StickyNote;
  /** Shown, not changed: no handles, no delete, no typing. */
  readOnly: boolean;
  highlighted: boolean;
  paletteOpen: boolean;
  onHandleDown: (event: PointerEvent<HTMLElement>, handle: NoteHandle) => void;
  onTogglePalette: () => void;
  onColor: (color: NoteColor) => void;
  onDelete: () => void;
  onText: (text: string) => void;
}

// Presses on the handles, buttons and palette stay with the note; a press in
// the text area reaches the board, which leaves it to the text.
const keep = (event: PointerEvent) => event.stopPropagation();

export function StickyNoteCard(props: StickyNoteCardProps) {
  const { note, readOnly, highlighted, paletteOpen, onHandleDown } = props;
  return (
    <div
      className={`sticky-note${highlighted ? " highlighted" : ""}`}
      data-note-id={note.id}
      style={{ left: note.x, top: note.y, width: note.w, height: note.h, background: note.color }}
    >
      <div className="note-head" onPointerDown={(event) => onHandleDown(event, "move")}>
        <button
          type="button"
          className="note-swatch"
          title="Change color"
          aria-label="Change color"
          style={{ background: note.color }}
          disabled={readOnly}
          onPointerDown={keep}
          onClick={props.onTogglePalette}
        />
        {!readOnly && (
          <IconButton className="icon-button note-delete" title="Delete note" onPointerDown={keep} onClick={props.onDelete}>
            ✕
          </IconButton>
        )}
      </div>
      {paletteOpen && (
        <div className="note-palette" role="group" aria-label="Note color" onPointerDown={keep}>
          {noteColors.map((color) => (
            <button
              key={color}
              type="button"
              className={`swatch${color === note.color ? " active" : ""}`}
              title={color}
              aria-label={color}
              style={{ background: color }}
              onClick={() => props.onColor(color)}
            />
          ))}
        </div>
      )}
      <textarea
        className="note-text"
        placeholder="Note…"
        spellCheck
        readOnly={readOnly}
        value={note.text}
        aria-label="Note text"
        onChange={(event) => props.onText(event.target.value)}
      />
      <div className="note-squiggle" title="Drag to another note to connect" onPointerDown={(event) => onHandleDown(event, "thread")}>
        <svg width="18" height="10" viewBox="0 0 18 10" aria-hidden="true">
          <path d="M1 5 Q 3.5 0 6 5 T 11 5 T 16 5" fill="none" stroke="currentColor" strokeWidth="1.6" />
        </svg>
      </div>
      <div className="note-resize" title="Drag to resize" onPointerDown={(event) => onHandleDown(event, "resize")} />
    </div>
  );
}
