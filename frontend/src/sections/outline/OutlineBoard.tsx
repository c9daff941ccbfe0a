// The outline section: the spine of the shown outline with its arms and plot
// arcs, the outlines list, and the prose editor in place of the spine while a
// document is open. The whole file is written through the one autosave.

import { useCallback, useMemo, useRef, useState } from "react";
import { api } from "../../bridge";
import { docFormat } from "../../model/document";
import type { DocKind } from "../../model/file-names";
import { newId } from "../../model/ids";
import {
  applyDrop,
  changeCards,
  documentCard,
  storyPoint,
  trashEntry,
  type DragSource,
  type DropTarget,
  type Outline,
  type OutlineNode,
} from "../../model/outline";
import { trashTitle } from "../../model/trash-records";
import { saveStatusText } from "../../shared/autosave";
import { READ_ONLY_MESSAGE } from "../../shared/board-file";
import { errorMessage } from "../../shared/errors";
import { IconButton } from "../../shared/IconButton";
import { useWhileShown } from "../../shared/load";
import type { SectionProps } from "../../shared/section-props";
import { sendToTrash } from "../../shared/send-to-trash";
import { type ArcActions, ArcLayer } from "./ArcLayer";
import { draggedCard, dropMark } from "./drag-rules";
import { type OpenDoc, OpenDocument } from "./OpenDocument";
import { type CardActions, cardIn, OutlineCard } from "./OutlineCard";
import { OutlinesList } from "./OutlinesList";
import {
  addOutline,
  arcTrashText,
  finishAssigning,
  newArc,
  nodeTrashText,
  outlineOfNode,
  replaceOutline,
  shownOutline,
  toggleMember,
} from "./rules";
import { heldItems } from "./spine-window";
import { useArcBoxes } from "./use-arc-boxes";
import { useCardDrag } from "./use-card-drag";
import { useFocusJump } from "./use-focus-jump";
import { useOutlineData } from "./use-outline-data";
import { useSpineWindow } from "./use-spine-window";
import "../../shared/doc-column.css";
import "./outline.css";

interface Assigning {
  arcId: string;
  /** The outline's arcs when assigning began, for Cancel. */
  before: Outline["groups"];
}

const NO_NODES: readonly OutlineNode[] = [];
const NO_ARCS: Outline["groups"] = [];

/** A board per project folder and manuscript format: another one closes this one, writing its pending change. */
export function OutlineSection(props: SectionProps) {
  const format = docFormat(props.project.meta.manuscriptFormat);
  return <OutlineBoard key={`${props.project.path}\n${format}`} {...props} />;
}

function OutlineBoard({ project, focusTarget }: SectionProps) {
  const path = project.path;
  const format = docFormat(project.meta.manuscriptFormat);
  const data = useOutlineData(path, format);
  const { outlines, manuscript, readOnly, edit, latest, refreshLists, createDocument } = data;

  const [currentId, setCurrentId] = useState("");
  const [listShown, setListShown] = useState(true);
  const [openDoc, setOpenDoc] = useState<OpenDoc | null>(null);
  const [message, setMessage] = useState("");
  const [assigning, setAssigning] = useState<Assigning | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [focusedCard, setFocusedCard] = useState<string | null>(null);
  const whileShown = useWhileShown();

  const shown = shownOutline(outlines ?? [], currentId);

  // What the stable actions below read: the latest state, not a render's.
  const live = useRef({ currentId, manuscript, assigning, readOnly });
  live.current = { currentId, manuscript, assigning, readOnly };

  const fail = useCallback((failure: unknown) => setMessage(errorMessage(failure)), []);

  const editShown = useCallback(
    (change: (outline: Outline) => Outline) =>
      edit((held) => replaceOutline(held, shownOutline(held, live.current.currentId)?.id ?? "", change)),
    [edit],
  );

  /** A change of one card, in whichever outline holds it. */
  const editNode = useCallback(
    (nodeId: string, change: (node: OutlineNode) => OutlineNode) =>
      edit((held) =>
        held.map((outline) =>
          outline.nodes.some((node) => node.id === nodeId)
            ? changeCards(outline, (nodes) => nodes.map((node) => (node.id === nodeId ? change(node) : node)))
            : outline,
        ),
      ),
    [edit],
  );

  /** The shown outline as it is now, for steps that run after a render. */
  const latestShown = useCallback(() => shownOutline(latest() ?? [], live.current.currentId), [latest]);
  const drag = useCardDrag(() => latestShown()?.nodes ?? NO_NODES, (source: DragSource, target: DropTarget) =>
    editShown((outline) => {
      const nodes = applyDrop(outline.nodes, source, target);
      return nodes ? changeCards(outline, () => nodes) : outline;
    }),
  );
  const { dragged, dropAt } = drag;

  // Assigning ends whenever another outline is shown; its arcs stay as they are.
  const show = useCallback((id: string) => {
    setCurrentId(id);
    setAssigning(null);
  }, []);

  // A jump finds its card among those the spine window below draws.
  const drawnCard = useRef<(nodeId: string) => HTMLElement | undefined>(() => undefined);
  const jump = useFocusJump(focusTarget, {
    loaded: outlines !== undefined,
    latest,
    shownId: shown?.id,
    showOutline: (id) => {
      setOpenDoc(null);
      if (id !== latestShown()?.id) show(id);
    },
    cardElement: (nodeId) => {
      const item = drawnCard.current(nodeId);
      return item && cardIn(item);
    },
  });

  // A long spine draws the cards near the screen, and the ones the writer holds.
  const nodes = shown?.nodes ?? NO_NODES;
  const heldCard = draggedCard(nodes, dragged);
  const spineWindow = useSpineWindow(nodes, heldItems(nodes, focusedCard, [heldCard, jump.highlighted, jump.pending]));
  const { track } = spineWindow;
  drawnCard.current = spineWindow.itemOf;

  const cardActions = useMemo<CardActions>(() => {
    const docOf = (nodeId: string, armId: string | null) => {
      for (const outline of latest() ?? []) {
        const node = outline.nodes.find((held) => held.id === nodeId);
        if (!node) continue;
        if (armId === null) return node.kind === "point" ? null : { kind: node.kind, file: node.file };
        const arm = node.arms.find((held) => held.id === armId);
        return arm ? { kind: arm.kind, file: arm.file } : null;
      }
      return null;
    };
    return {
      ...drag.actions,
      setText: (nodeId, key, value) => editNode(nodeId, (node) => ({ ...node, [key]: value })),
      setTag: (nodeId, tag) => editNode(nodeId, (node) => ({ ...node, tag })),
      open: (kind, file) => setOpenDoc({ kind, file }),
      createArm: (nodeId, kind) => {
        setMessage("");
        createDocument(kind).then((file) => {
          if (file === null) return;
          editNode(nodeId, (node) => ({ ...node, arms: [...node.arms, { id: newId(), kind, file }] }));
          setOpenDoc({ kind, file });
        }, fail);
      },
      makeChapter: (nodeId) => {
        const doc = docOf(nodeId, null);
        if (!doc || doc.kind !== "scene") return;
        setMessage("");
        whileShown(api.PromoteSceneToChapter(path, doc.file))
          .then((file) => {
            editNode(nodeId, (node) => ({ ...node, kind: "chapter", file }));
            return refreshLists();
          })
          .catch(fail);
      },
      deleteDocument: (kind, file) => {
        setMessage("");
        whileShown(kind === "scene" ? api.DeleteScene(path, file) : api.DeleteChapter(path, file))
          .then(refreshLists)
          .catch(fail);
      },
      restore: (nodeId, armId) => {
        const doc = docOf(nodeId, armId);
        const entry = doc && trashEntry(live.current.manuscript, doc.kind, doc.file);
        if (!entry) return;
        setMessage("");
        whileShown(api.RestoreTrashItem(path, entry.id))
          .then(({ filename }) => {
            editNode(nodeId, (node) =>
              armId === null
                ? { ...node, file: filename }
                : { ...node, arms: node.arms.map((arm) => (arm.id === armId ? { ...arm, file: filename } : arm)) },
            );
            return refreshLists();
          })
          .catch(fail);
      },
      removeCard: (nodeId) => {
        const outline = outlineOfNode(latest() ?? [], nodeId);
        const index = outline?.nodes.findIndex((node) => node.id === nodeId) ?? -1;
        const node = outline?.nodes[index];
        if (!outline || !node || live.current.readOnly) return;
        void sendToTrash(path, "outline-node", trashTitle("outline-node", nodeTrashText(node, live.current.manuscript)), {
          parent: outline.id,
          index,
          item: node,
        }).catch(() => undefined);
        edit((held) =>
          replaceOutline(held, outline.id, (from) => changeCards(from, (nodes) => nodes.filter((held) => held.id !== nodeId))),
        );
      },
      removeArm: (nodeId, armId) =>
        editNode(nodeId, (node) => ({ ...node, arms: node.arms.filter((arm) => arm.id !== armId) })),
      toggleMember: (nodeId) => {
        const arcId = live.current.assigning?.arcId;
        if (!arcId) return;
        editShown((outline) => ({
          ...outline,
          groups: outline.groups.map((arc) => (arc.id === arcId ? toggleMember(arc, nodeId) : arc)),
        }));
      },
      focusIn: setFocusedCard,
      focusOut: (nodeId, event) => {
        // Focus moving on to a card is kept by that card: until it arrives, this one stays drawn.
        const into = event.relatedTarget;
        if (into instanceof Element && into.closest(".outline-item")) return;
        setFocusedCard((held) => (held === nodeId ? null : held));
      },
      register: track,
    };
  }, [path, edit, latest, editNode, editShown, createDocument, refreshLists, whileShown, fail, track, drag.actions]);

  const arcActions = useMemo<ArcActions>(
    () => ({
      edit: (arcId, change) =>
        editShown((outline) => ({
          ...outline,
          groups: outline.groups.map((arc) => (arc.id === arcId ? { ...arc, ...change } : arc)),
        })),
      regroup: (arcId) => {
        const outline = latestShown();
        if (outline) setAssigning({ arcId, before: outline.groups });
      },
      remove: (arcId) => {
        const outline = latestShown();
        const index = outline?.groups.findIndex((arc) => arc.id === arcId) ?? -1;
        const arc = outline?.groups[index];
        if (!outline || !arc || live.current.readOnly) return;
        if (live.current.assigning?.arcId === arcId) setAssigning(null);
        void sendToTrash(path, "outline-group", trashTitle("outline-group", arcTrashText(arc)), {
          parent: outline.id,
          index,
          item: arc,
        }).catch(() => undefined);
        editShown((from) => ({ ...from, groups: from.groups.filter((held) => held.id !== arcId) }));
      },
    }),
    [path, latestShown, editShown],
  );

  // Toolbar actions
  function addStoryPoint() {
    editShown((outline) => changeCards(outline, (nodes) => [...nodes, storyPoint(newId())]));
  }

  function addDocumentCard(kind: DocKind) {
    setMessage("");
    createDocument(kind).then((file) => {
      if (file === null) return;
      editShown((outline) => changeCards(outline, (nodes) => [...nodes, documentCard(kind, file, newId())]));
      setOpenDoc({ kind, file });
    }, fail);
  }

  function addPlotArc() {
    if (!shown) return;
    const arc = newArc();
    setAssigning({ arcId: arc.id, before: shown.groups });
    editShown((outline) => ({ ...outline, groups: [...outline.groups, arc] }));
  }

  function doneGrouping() {
    const arcId = assigning?.arcId;
    setAssigning(null);
    if (arcId) editShown((outline) => ({ ...outline, groups: finishAssigning(outline.groups, arcId) }));
  }

  function cancelGrouping() {
    const before = assigning?.before;
    setAssigning(null);
    if (before) editShown((outline) => ({ ...outline, groups: before }));
  }

  function newOutline() {
    const id = newId();
    edit((held) => addOutline(held, id));
    show(id);
    setListShown(true);
  }

  function deleteOutline(id: string) {
    const held = latest() ?? [];
    const index = held.findIndex((outline) => outline.id === id);
    const outline = held[index];
    if (held.length <= 1 || !outline || readOnly) return;
    void sendToTrash(path, "outline", trashTitle("outline", outline.name), { parent: "", index, item: outline }).catch(
      () => undefined,
    );
    edit((from) => from.filter((kept) => kept.id !== id));
    if (shown?.id === id) show(held.find((kept) => kept.id !== id)?.id ?? "");
  }

  const arcMembers = assigning ? new Set(shown?.groups.find((arc) => arc.id === assigning.arcId)?.members) : null;
  const several = (outlines?.length ?? 0) > 1;
  const arcs = useArcBoxes(shown?.groups ?? NO_ARCS, nodes, spineWindow);
  const status = saveStatusText(data.save);
  const shownMessage = message || data.loadError;

  if (openDoc) {
    return (
      <div className="outline-board">
        <OpenDocument path={path} format={format} doc={openDoc} onSaved={data.docSaved} onBack={() => setOpenDoc(null)} />
      </div>
    );
  }

  return (
    <div className="outline-board">
      {several && listShown && shown && (
        <OutlinesList
          outlines={outlines ?? []}
          shownId={shown.id}
          renamingId={renaming}
          onShow={show}
          onStartRenaming={setRenaming}
          onRename={(id, name) => edit((held) => replaceOutline(held, id, (outline) => ({ ...outline, name })))}
          onEndRenaming={() => setRenaming(null)}
          onDelete={deleteOutline}
          onAdd={newOutline}
          onHide={() => setListShown(false)}
        />
      )}
      <div className="outline-main">
        <div
          className="outline-scroll"
          style={{ paddingLeft: arcs.room }}
          ref={spineWindow.scrollerRef}
          onScroll={spineWindow.onScroll}
        >
          {readOnly && <p className="outline-message message">{READ_ONLY_MESSAGE}</p>}
          {shownMessage && (
            <p className="outline-message message" role="alert">
              {shownMessage}
            </p>
          )}
          {!outlines ? (
            !data.loadError && <p className="outline-loading dim">Loading…</p>
          ) : (
            shown && (
              <div className="spine" ref={spineWindow.spineRef}>
                {shown.nodes.length === 0 && (
                  <p className="outline-empty dim">Your story's spine starts here. Add a story point or a scene below.</p>
                )}
                <ArcLayer outline={shown} boxes={arcs.drawn} lanes={arcs.lanes} assigning={assigning !== null} actions={arcActions} />
                {spineWindow.runs.map((run) => {
                  if ("room" in run) return <div key={`room:${run.from}`} style={{ height: run.room }} />;
                  const node = nodes[run.item]!;
                  return (
                    <OutlineCard
                      key={`card:${node.id}`}
                      node={node}
                      first={run.item === 0}
                      manuscript={manuscript}
                      inArc={arcMembers ? arcMembers.has(node.id) : null}
                      drop={dropMark(dropAt, node.id)}
                      dragging={dragged?.type === "node" && heldCard === node.id}
                      highlighted={jump.highlighted === node.id}
                      actions={cardActions}
                    />
                  );
                })}
                {shown.nodes.length > 0 && (
                  <div
                    className={`end-zone${dropAt?.place === "end" ? " drop" : ""}`}
                    onDragOver={(event) => cardActions.dragOver("", "end", event)}
                    onDragLeave={(event) => cardActions.dragLeave("", "end", event)}
                    onDrop={(event) => cardActions.drop("", "end", event)}
                  />
                )}
              </div>
            )
          )}
        </div>
        <div className="outline-toolbar">
          {assigning ? (
            <>
              <span className="dim">Click cards to add or remove them from this arc</span>
              <button type="button" className="primary" onClick={doneGrouping}>
                Done grouping
              </button>
              <button type="button" onClick={cancelGrouping}>
                Cancel
              </button>
            </>
          ) : (
            <>
              {several && !listShown && (
                <IconButton title="Show outlines" onClick={() => setListShown(true)}>
                  ☰
                </IconButton>
              )}
              <button type="button" disabled={!outlines} onClick={addStoryPoint}>
                + Story Point
              </button>
              <button type="button" disabled={!outlines} onClick={() => addDocumentCard("scene")}>
                + Scene
              </button>
              <button type="button" disabled={!outlines} onClick={() => addDocumentCard("chapter")}>
                + Chapter
              </button>
              <button type="button" disabled={!outlines} onClick={addPlotArc}>
                + Plot Arc
              </button>
              {!several && (
                <button type="button" disabled={!outlines} title="Add a parallel outline" onClick={newOutline}>
                  + Outline
                </button>
              )}
            </>
          )}
          <span className={`outline-status${data.save.status === "error" ? " message" : ""}`}>{status}</span>
        </div>
      </div>
    </div>
  );
}
