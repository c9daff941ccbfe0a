// The column listing the outlines, shown while there is more than one.

import { useEffect, useRef } from "react";
import type { Outline } from "../../model/outline";
import { DocColumnHeader } from "../../shared/DocColumnHeader";
import { IconButton } from "../../shared/IconButton";
import { outlineLabel } from "./rules";

interface OutlinesListProps {
  outlines: readonly Outline[];
  shownId: string;
  renamingId: string | null;
  onShow: (id: string) => void;
  onStartRenaming: (id: string) => void;
  onRename: (id: string, name: string) => void;
  onEndRenaming: () => void;
  onDelete: (id: string) => void;
  onAdd: () => void;
  onHide: () => void;
}

export function OutlinesList(props: OutlinesListProps) {
  return (
    <aside className="doc-column outlines-column" aria-label="Outlines">
      <DocColumnHeader title="Outlines" onHide={props.onHide} />
      <div className="doc-column-scroll">
        {props.outlines.map((outline) => {
          const active = outline.id === props.shownId;
          return (
            <div key={outline.id} className={`doc-row${active ? " active" : ""}`}>
              {props.renamingId === outline.id ? (
                <RenameField
                  name={outline.name}
                  onRename={(name) => props.onRename(outline.id, name)}
                  onEnd={props.onEndRenaming}
                />
              ) : (
                <button
                  type="button"
                  className={`doc-row-main${active ? " active" : ""}`}
                  aria-current={active ? "true" : undefined}
                  title="Double-click to rename"
                  onClick={() => props.onShow(outline.id)}
                  onDoubleClick={() => props.onStartRenaming(outline.id)}
                  onContextMenu={(event) => {
                    event.preventDefault();
                    props.onStartRenaming(outline.id);
                  }}
                >
                  <span className="doc-row-title">{outlineLabel(outline.name)}</span>
                </button>
              )}
              <IconButton
                className="row-action"
                title="Delete outline (manuscript files are kept)"
                onClick={() => props.onDelete(outline.id)}
              >
                ✕
              </IconButton>
            </div>
          );
        })}
        <button type="button" className="new-doc" onClick={props.onAdd}>
          + New Outline
        </button>
      </div>
    </aside>
  );
}

function RenameField({ name, onRename, onEnd }: { name: string; onRename: (name: string) => void; onEnd: () => void }) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  return (
    <input
      ref={field}
      type="text"
      className="outline-rename"
      value={name}
      placeholder="Outline name"
      aria-label="Outline name"
      onChange={(event) => onRename(event.target.value)}
      onBlur={onEnd}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === "Escape") {
          event.preventDefault();
          event.currentTarget.blur();
        }
      }}
    />
  );
}
