import type { DragEvent } from "react";
import type { ChapterInfo, ManuscriptPart } from "../../bridge/records";
import { blurOnEnter } from "../../shared/blur-on-enter";
import type { DocKind } from "../../shared/file-names";
import type { ListPlace, Selection } from "./rules";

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
  onDragStart: (index: number) => void;
  onHighlight: (target: ListPlace | null) => void;
  onDrop: (target: ListPlace) => void;
  onDragEnd: () => void;
  onTrash: (index: number) => void;
  onMakeChapter?: (index: number) => void;
  onAddPart?: (filename: string) => void;
  onEditPart?: (id: string, label: string) => void;
  onStoreParts?: () => void;
  onRemovePart?: (part: ManuscriptPart) => void;
}

// The rows of one list (chapters or scenes), each a drop target that puts the
// dragged row before it, and the end zone that puts it last.
export function DocList(props: DocListProps) {
  const { kind, rows, parts, selected, dragSource, dropHighlight } = props;

  function targetHandlers(index: number) {
    const accepts = dragSource !== null && dragSource.kind === kind;
    const highlighted = dropHighlight !== null && dropHighlight.kind === kind && dropHighlight.index === index;
    return {
      className: highlighted ? " drop-before" : "",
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
  }

  return (
    <div className={`doc-list doc-list-${kind}`}>
      {rows.map((row, index) => {
        const target = targetHandlers(index);
        const active = selected !== null && selected.kind === kind && selected.filename === row.filename;
        const dragging = dragSource !== null && dragSource.kind === kind && dragSource.index === index;
        return (
          <div
            key={row.filename}
            className={`doc-slot${target.className}`}
            onDragOver={target.onDragOver}
            onDragLeave={target.onDragLeave}
            onDrop={target.onDrop}
          >
            {parts
              .filter((part) => part.before === row.filename)
              .map((part) => (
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
                  <button
                    type="button"
                    className="row-action"
                    title="Remove Part break"
                    aria-label="Remove Part break"
                    onClick={() => props.onRemovePart?.(part)}
                  >
                    ✕
                  </button>
                </div>
              ))}
            <div
              className={`doc-row${active ? " active" : ""}${dragging ? " dragging" : ""}`}
              draggable
              onDragStart={(event) => {
                event.dataTransfer.effectAllowed = "move";
                event.dataTransfer.setData(DRAG_TYPE, `${kind}:${index}`);
                props.onDragStart(index);
              }}
              onDragEnd={props.onDragEnd}
            >
              <button
                type="button"
                className={`doc-row-main${active ? " active" : ""}`}
                aria-current={active ? "true" : undefined}
                title={row.title}
                onClick={() => props.onSelect({ kind, filename: row.filename })}
              >
                <span className="doc-row-title">{row.title}</span>
                <span className="doc-row-count">{row.wordCount.toLocaleString()}</span>
              </button>
              {kind === "chapter" && (
                <button
                  type="button"
                  className="row-action"
                  title="Add a Part break above"
                  aria-label="Add a Part break above"
                  onClick={() => props.onAddPart?.(row.filename)}
                >
                  ¶
                </button>
              )}
              {kind === "scene" && (
                <button
                  type="button"
                  className="row-action"
                  title="Make chapter"
                  aria-label="Make chapter"
                  onClick={() => props.onMakeChapter?.(index)}
                >
                  §
                </button>
              )}
              <button
                type="button"
                className="row-action"
                title="Move to Trash"
                aria-label="Move to Trash"
                onClick={() => props.onTrash(index)}
              >
                ✕
              </button>
            </div>
          </div>
        );
      })}
      <EndZone {...targetHandlers(rows.length)} />
    </div>
  );
}

function EndZone(handlers: {
  className: string;
  onDragOver: (event: DragEvent<HTMLElement>) => void;
  onDragLeave: (event: DragEvent<HTMLElement>) => void;
  onDrop: (event: DragEvent<HTMLElement>) => void;
}) {
  return (
    <div
      className={`doc-end-zone${handlers.className}`}
      onDragOver={handlers.onDragOver}
      onDragLeave={handlers.onDragLeave}
      onDrop={handlers.onDrop}
    />
  );
}
