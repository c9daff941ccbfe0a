// One card of the spine with the connector above it and its arms. Cards are
// memoised and take only stable actions, so a change redraws the cards it
// touched and no others (a board may hold hundreds).

import { type DragEvent, type FocusEvent, type MouseEvent, memo } from "react";
import type { DocKind } from "../../model/file-names";
import { kindGlyphs, type Manuscript, type NodeKind, type OutlineArm, type OutlineNode, type TagColor } from "../../model/outline";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { GrowingField } from "../../shared/GrowingField";
import { IconButton } from "../../shared/IconButton";
import type { DropKind, DropMark } from "./drag-rules";
import { docView, tagPalette } from "./rules";
import { Swatches } from "./Swatches";

export type TextKey = "title" | "note" | "tagLabel";

/** What a card can ask of the board; one object for the board's lifetime. */
export interface CardActions {
  setText(nodeId: string, key: TextKey, value: string): void;
  setTag(nodeId: string, tag: TagColor): void;
  open(kind: DocKind, file: string): void;
  createArm(nodeId: string, kind: DocKind): void;
  makeChapter(nodeId: string): void;
  deleteDocument(kind: DocKind, file: string): void;
  restore(nodeId: string, armId: string | null): void;
  removeCard(nodeId: string): void;
  removeArm(nodeId: string, armId: string): void;
  toggleMember(nodeId: string): void;
  dragNode(nodeId: string, event: DragEvent<HTMLElement>): void;
  dragArm(nodeId: string, armId: string, event: DragEvent<HTMLElement>): void;
  dragOver(nodeId: string, place: DropKind, event: DragEvent<HTMLElement>): void;
  dragLeave(nodeId: string, place: DropKind, event: DragEvent<HTMLElement>): void;
  drop(nodeId: string, place: DropKind, event: DragEvent<HTMLElement>): void;
  dragEnd(): void;
  /** Focus came into the card's item, or left it: a card with focus stays drawn. */
  focusIn(nodeId: string): void;
  focusOut(nodeId: string, event: FocusEvent<HTMLElement>): void;
  /** The card's item (connector and card), for measuring and scrolling. */
  register(nodeId: string, kind: NodeKind, element: HTMLElement | null): void;
}

interface OutlineCardProps {
  node: OutlineNode;
  first: boolean;
  manuscript: Manuscript;
  /** While an arc is being assigned: whether this card is in it; else null. */
  inArc: boolean | null;
  drop: DropMark;
  dragging: boolean;
  highlighted: boolean;
  actions: CardActions;
}

/** The height of the connector above a card, as in outline.css. */
export const CONNECTOR_PX = 34;

/** The card's height within its item's box. */
export function cardHeight(item: HTMLElement): number {
  const above = item.firstElementChild?.classList.contains("connector") ? CONNECTOR_PX : 0;
  return item.getBoundingClientRect().height - above;
}

/** The card itself within its item, below the connector. */
export function cardIn(item: HTMLElement): HTMLElement {
  return item.querySelector<HTMLElement>(".card") ?? item;
}

export const OutlineCard = memo(function OutlineCard(props: OutlineCardProps) {
  const { node, first, actions, drop } = props;
  const id = node.id;
  return (
    <div
      className="outline-item"
      ref={(element) => actions.register(id, node.kind, element)}
      onFocus={() => actions.focusIn(id)}
      onBlur={(event) => actions.focusOut(id, event)}
    >
      {!first && (
        <div
          className={`connector${drop === "slot" ? " drop" : ""}`}
          onDragOver={(event) => actions.dragOver(id, "slot", event)}
          onDragLeave={(event) => actions.dragLeave(id, "slot", event)}
          onDrop={(event) => actions.drop(id, "slot", event)}
        >
          <span className="connector-line" />
          <span className="connector-arrow">▼</span>
        </div>
      )}
      <div
        className="card-row"
        onDragOver={(event) => actions.dragOver(id, "card", event)}
        onDragLeave={(event) => actions.dragLeave(id, "card", event)}
        onDrop={(event) => actions.drop(id, "card", event)}
      >
        <CardBody {...props} />
        {node.arms.length > 0 && (
          <div className="arms">
            {node.arms.map((arm) => (
              <Arm key={arm.id} nodeId={id} arm={arm} manuscript={props.manuscript} actions={actions} />
            ))}
          </div>
        )}
      </div>
    </div>
  );
});

// A card drags from any point but its text fields, where the pointer selects
// text instead: it is made draggable as the button goes down.
function allowDragOutsideFields(event: MouseEvent<HTMLElement>) {
  const inField = event.target instanceof Element && event.target.closest("input, textarea") !== null;
  event.currentTarget.draggable = !inField;
}

function CardBody({ node, manuscript, inArc, drop, dragging, highlighted, actions }: OutlineCardProps) {
  const id = node.id;
  const docKind = node.kind === "point" ? null : node.kind;
  const view = docKind && docView(manuscript, { kind: docKind, file: node.file }, node.title);
  const trashed = view?.state === "trashed";
  const classes = [
    "card",
    node.kind === "point" ? "card-point" : "card-doc",
    trashed ? "card-trashed" : "",
    node.tag ? "tagged" : "",
    drop === "card" ? "drop" : "",
    dragging ? "dragging" : "",
    highlighted ? "highlighted" : "",
  ];
  return (
    <div
      className={classes.filter(Boolean).join(" ")}
      data-node-id={id}
      onMouseDown={allowDragOutsideFields}
      onDragStart={(event) => actions.dragNode(id, event)}
      onDragEnd={() => actions.dragEnd()}
    >
      {node.kind === "point" ? (
        <>
          <input
            type="text"
            className="card-title-field"
            value={node.title}
            placeholder="Story point"
            aria-label="Story point"
            spellCheck
            onChange={(event) => actions.setText(id, "title", event.target.value)}
            onKeyDown={blurOnEnter}
          />
          <GrowingField
            className="card-note-field"
            value={node.note}
            placeholder="Notes…"
            spellCheck
            onChange={(value) => actions.setText(id, "note", value)}
          />
        </>
      ) : trashed ? (
        <div className="card-doc-line">
          <span className="card-glyph">{kindGlyphs[node.kind]}</span>
          <s className="card-doc-title">{view.title}</s>
          <span className="deleted-mark">deleted</span>
        </div>
      ) : (
        <button type="button" className="card-doc-button" onClick={() => docKind && actions.open(docKind, node.file)}>
          <span className="card-glyph">{kindGlyphs[node.kind]}</span>
          <span className="card-doc-title">{view?.title}</span>
          <span className="card-words">{(view?.wordCount ?? 0).toLocaleString()} words</span>
        </button>
      )}
      <div className="card-foot">
        {!trashed && <TagRow node={node} actions={actions} />}
        <div className={`card-actions${trashed ? " always" : ""}`}>
          {node.kind === "point" && (
            <>
              <button type="button" className="card-action" onClick={() => actions.createArm(id, "scene")}>
                + scene arm
              </button>
              <button type="button" className="card-action" onClick={() => actions.createArm(id, "chapter")}>
                + chapter arm
              </button>
              <button type="button" className="card-action" onClick={() => actions.removeCard(id)}>
                delete
              </button>
            </>
          )}
          {node.kind !== "point" && trashed && (
            <>
              <button type="button" className="card-action" onClick={() => actions.restore(id, null)}>
                restore
              </button>
              <button
                type="button"
                className="card-action"
                title="Remove from outline (file stays in Trash)"
                onClick={() => actions.removeCard(id)}
              >
                delete
              </button>
            </>
          )}
          {node.kind !== "point" && !trashed && (
            <>
              {node.kind === "scene" && (
                <>
                  <button type="button" className="card-action" title="Move the file to chapters" onClick={() => actions.makeChapter(id)}>
                    make chapter
                  </button>
                  <button
                    type="button"
                    className="card-action"
                    title="Chapters slot into the spine after this scene"
                    onClick={() => actions.createArm(id, "chapter")}
                  >
                    + chapter after
                  </button>
                </>
              )}
              <button
                type="button"
                className="card-action"
                title="Move file to Trash"
                onClick={() => docKind && actions.deleteDocument(docKind, node.file)}
              >
                delete
              </button>
            </>
          )}
        </div>
      </div>
      {inArc !== null && (
        <button type="button" className={`arc-assign${inArc ? " in" : ""}`} onClick={() => actions.toggleMember(id)}>
          {inArc ? "✓ in arc" : "+ add to arc"}
        </button>
      )}
    </div>
  );
}

function TagRow({ node, actions }: { node: OutlineNode; actions: CardActions }) {
  return (
    <div className="tag-row">
      <Swatches
        current={node.tag}
        title={(color) => (node.tag === color ? "Remove tag" : "Tag")}
        onPick={(color) => actions.setTag(node.id, node.tag === color ? "" : color)}
      />
      {node.tag && (
        <input
          type="text"
          className="tag-label-field"
          value={node.tagLabel}
          placeholder="tag"
          aria-label="Tag text"
          style={{ background: tagPalette[node.tag].labelBackground, color: tagPalette[node.tag].labelText }}
          onChange={(event) => actions.setText(node.id, "tagLabel", event.target.value)}
          onKeyDown={blurOnEnter}
        />
      )}
    </div>
  );
}

function Arm({ nodeId, arm, manuscript, actions }: { nodeId: string; arm: OutlineArm; manuscript: Manuscript; actions: CardActions }) {
  const view = docView(manuscript, arm);
  const glyph = kindGlyphs[arm.kind];
  if (view.state === "trashed") {
    return (
      <div className="arm arm-trashed">
        <span className="arm-joint">
          <span className="arm-line" />▶
        </span>
        <span className="arm-chip">
          <span className="arm-title">
            {glyph} {view.title}
          </span>
          <span className="deleted-mark"> deleted</span>
          <button type="button" className="card-action" title="Restore from Trash" onClick={() => actions.restore(nodeId, arm.id)}>
            restore
          </button>
          <IconButton title="Remove from outline (file stays in Trash)" onClick={() => actions.removeArm(nodeId, arm.id)}>
            ×
          </IconButton>
        </span>
      </div>
    );
  }
  return (
    <div className="arm">
      <span className="arm-joint">
        <span className="arm-line" />▶
      </span>
      <span
        className="arm-chip"
        draggable
        onDragStart={(event) => actions.dragArm(nodeId, arm.id, event)}
        onDragEnd={() => actions.dragEnd()}
      >
        <button type="button" className="arm-open" title={view.title} onClick={() => actions.open(arm.kind, arm.file)}>
          {glyph} {view.title}
        </button>
        <IconButton title="Move to Trash" onClick={() => actions.deleteDocument(arm.kind, arm.file)}>
          ×
        </IconButton>
      </span>
    </div>
  );
}
