import { type DragEvent, type KeyboardEvent, useCallback, useLayoutEffect, useMemo, useRef } from "react";
import type { ChapterInfo, ManuscriptPart } from "../../bridge/records";
import { blurOnEnter } from "../../shared/blur-on-enter";
import type { DocKind } from "../../model/file-names";
import type { ListPlace, Selection } from "./rules";
import { IconButton } from "../../shared/IconButton";
import { useVirtualList, VirtualList } from "../../shared/VirtualList";

// A private type, so that a row dropped on a text field inserts nothing.
const DRAG_TYPE = "application/x-oakscribe-row";

interface DocListProps {
  kind: DocKind;
  rows: readonly ChapterInfo[];
  parts: readonly ManuscriptPart[];
  selected: Selection | null;
  dragSource: ListPlace | null;
  dropHighlight: ListPlace | null;
  onSelect: (selection: Selection) => void;
  onDragStart: (place: ListPlace) => void;
  onHighlight: (target: ListPlace | null) => void;
  onDrop: (target: ListPlace) => void;
  onDragEnd: () => void;
  onTrash: (place: ListPlace) => void;
  /** Alt+Up (-1) and Alt+Down (+1) on a focused row. */
  onMove: (place: ListPlace, step: -1 | 1) => void;
  /** The row to give the keyboard focus once drawn (after a move or a deletion). */
  focusRow: Selection | null;
  onRowFocused: () => void;
  onMakeChapter?: (index: number) => void;
  onAddPart?: (filename: string) => void;
  onEditPart?: (id: string, label: string) => void;
  onStoreParts?: () => void;
  onRemovePart?: (part: ManuscriptPart) => void;
}

const NO_PARTS: readonly ManuscriptPart[] = [];

// The rows of one list (chapters or scenes), each a drop target that puts the
// dragged row before it, and the end zone that puts it last. Only the rows in
// view are mounted.
export function DocList(props: DocListProps) {
  const { kind, rows, parts, selected, dragSource, dropHighlight, focusRow, onRowFocused } = props;
  const rowButtons = useRef(new Map<string, HTMLButtonElement>());

  const partsBefore = useMemo(() => {
    const before = new Map<string, ManuscriptPart[]>();
    for (const part of parts) {
      const held = before.get(part.before);
      if (held) held.push(part);
      else before.set(part.before, [part]);
    }
    return before;
  }, [parts]);
  const keyOf = useCallback((index: number) => rows[index]?.filename ?? "", [rows]);
  // A row is as tall as the part dividers above it make it.
  const kindOf = useCallback(
    (index: number) => String(partsBefore.get(keyOf(index))?.length ?? 0),
    [partsBefore, keyOf],
  );
  const dragged = dragSource?.kind === kind ? dragSource.index : null;
  const pinned = useMemo(() => (dragged === null ? [] : [dragged]), [dragged]);
  const shown = selected?.kind === kind ? selected.filename : null;
  const list = useVirtualList({ count: rows.length, keyOf, kindOf, pinned, shown });
  const { scrollToIndex } = list;

  // A row to focus that is not mounted is brought into view first.
  useLayoutEffect(() => {
    if (focusRow?.kind !== kind) return;
    const button = rowButtons.current.get(focusRow.filename);
    if (button) {
      button.focus();
      onRowFocused();
      return;
    }
    const index = rows.findIndex((row) => row.filename === focusRow.filename);
    if (index >= 0) scrollToIndex(index);
  }, [focusRow, kind, rows, onRowFocused, list.runs, scrollToIndex]);

  function moveByKey(event: KeyboardEvent<HTMLButtonElement>, index: number) {
    if (!event.altKey || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    props.onMove({ kind, index }, event.key === "ArrowUp" ? -1 : 1);
  }

  function targetHandlers(index: number) {
    const accepts = dragSource !== null && dragSource.kind === kind;
    const highlighted = dropHighlight !== null && dropHighlight.kind === kind && dropHighlight.index === index;
    const handlers = {
      onDragOver: (event: DragEvent<HTMLElement>) => {
        if (!accepts) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        if (!highlighted) props.onHighlight({ kind, index });
      },
      onDragLeave: (event: DragEvent<HTMLElement>) => {
        const into = event.relatedTarget;
        if (highlighted && !(into instanceof Node && event.currentTarget.contains(into))) props.onHighlight(null);
      },
      onDrop: (event: DragEvent<HTMLElement>) => {
        event.preventDefault();
        props.onDrop({ kind, index });
      },
    };
    return { mark: highlighted ? " drop-before" : "", handlers };
  }

  function renderRow(index: number) {
    const row = rows[index];
    if (!row) return null;
    const target = targetHandlers(index);
    const active = selected !== null && selected.kind === kind && selected.filename === row.filename;
    const dragging = dragSource !== null && dragSource.kind === kind && dragSource.index === index;
    return (
      <div className={`doc-slot${target.mark}`} {...target.handlers}>
        {(partsBefore.get(row.filename) ?? NO_PARTS).map((part) => (
          <div key={part.id} className="part-divider">
            <input
              type="text"
              value={part.label}
              placeholder="Part title"
              aria-label="Part title"
              spellCheck
              onChange={(event) => props.onEditPart?.(part.id, event.target.value)}
              onBlur={() => props.onStoreParts?.()}
              onKeyDown={blurOnEnter}
            />
            <IconButton
              className="row-action"
              title="Remove Part break"
              onClick={() => props.onRemovePart?.(part)}
            >
              ✕
            </IconButton>
          </div>
        ))}
        <div
          className={`doc-row${active ? " active" : ""}${dragging ? " dragging" : ""}`}
          draggable
          onDragStart={(event) => {
            event.dataTransfer.effectAllowed = "move";
            event.dataTransfer.setData(DRAG_TYPE, `${kind}:${index}`);
            props.onDragStart({ kind, index });
          }}
          onDragEnd={props.onDragEnd}
        >
          <button
            ref={(button) => {
              if (button) rowButtons.current.set(row.filename, button);
              else rowButtons.current.delete(row.filename);
            }}
            type="button"
            className={`doc-row-main${active ? " active" : ""}`}
            aria-current={active ? "true" : undefined}
            aria-keyshortcuts="Alt+ArrowUp Alt+ArrowDown"
            title={row.title}
            onClick={() => props.onSelect({ kind, filename: row.filename })}
            onKeyDown={(event) => moveByKey(event, index)}
          >
            <span className="doc-row-title">{row.title}</span>
            <span className="doc-row-count">{row.wordCount.toLocaleString()}</span>
          </button>
          {kind === "chapter" && (
            <IconButton
              className="row-action"
              title="Add a Part break above"
              onClick={() => props.onAddPart?.(row.filename)}
            >
              ¶
            </IconButton>
          )}
          {kind === "scene" && (
            <IconButton
              className="row-action"
              title="Make chapter"
              onClick={() => props.onMakeChapter?.(index)}
            >
              §
            </IconButton>
          )}
          <IconButton
            className="row-action"
            title="Move to Trash"
            onClick={() => props.onTrash({ kind, index })}
          >
            ✕
          </IconButton>
        </div>
      </div>
    );
  }

  const end = targetHandlers(rows.length);
  return (
    <div className={`doc-list doc-list-${kind}`}>
      <VirtualList rows={list} renderRow={renderRow} />
      <div className={`doc-end-zone${end.mark}`} {...end.handlers} />
    </div>
  );
}
