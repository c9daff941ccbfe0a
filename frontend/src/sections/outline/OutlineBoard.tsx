// The outline section: the spine of the shown outline with its arms and plot
// arcs, the outlines list, and the prose editor in place of the spine while a
// document is open. The whole file is written through the one autosave.

import { type DragEvent, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge";
import type { ChapterInfo, TrashItem } from "../../bridge/records";
import { DocumentEditor } from "../../editor/DocumentEditor";
import { docFormat, joinDocument } from "../../model/document";
import { docExtension, nextDocName, type DocKind } from "../../model/file-names";
import { newId } from "../../model/ids";
import {
  applyDrop,
  changeCards,
  documentCard,
  kindGlyphs,
  parseOutlinesFile,
  reconcileOutlines,
  serializeOutlines,
  storyPoint,
  trashEntry,
  type DragSource,
  type DropTarget,
  type Manuscript,
  type Outline,
  type OutlineNode,
} from "../../model/outline";
import { trashTitle } from "../../model/trash-records";
import { saveStatusText, useAutosave } from "../../shared/autosave";
import { READ_ONLY_MESSAGE } from "../../shared/board-file";
import { errorMessage } from "../../shared/errors";
import { IconButton } from "../../shared/IconButton";
import { useLoad, useWhileShown } from "../../shared/load";
import { sendToTrash } from "../../shared/send-to-trash";
import type { SectionProps } from "../../shared/section-props";
import { type ArcActions, ArcLayer, arcRoom } from "./ArcLayer";
import { type CardActions, CONNECTOR_PX, type DropKind, OutlineCard } from "./OutlineCard";
import { OutlinesList } from "./OutlinesList";
import {
  addOutline,
  arcLanes,
  arcTrashText,
  finishAssigning,
  newArc,
  nodeTrashText,
  outlineOfNode,
  replaceOutline,
  shownOutline,
  toggleMember,
  upsertDoc,
} from "./rules";
import { arcBoxes, heldItems, meets } from "./spine-window";
import { useSpineWindow } from "./use-spine-window";
import "../../shared/doc-column.css";
import "./outline.css";

interface Board {
  outlines: Outline[];
  scenes: ChapterInfo[];
  chapters: ChapterInfo[];
  trash: TrashItem[];
  /** The file holds more items than were read: never written, or the rest would be lost. */
  readOnly: boolean;
}

interface Assigning {
  arcId: string;
  /** The outline's arcs when assigning began, for Cancel. */
  before: Outline["groups"];
}

/** Where the pointer is while dragging: a card's connector or the card, or the end zone (no card). */
interface DropPlace {
  nodeId: string;
  place: DropKind;
}

const HIGHLIGHT_MS = 2000;
const NO_NODES: readonly OutlineNode[] = [];
const DRAG_TYPE = "application/x-oakscribe-outline";

/** A board per project folder and manuscript format: another one closes this one, writing its pending change. */
export function OutlineSection(props: SectionProps) {
  const format = docFormat(props.project.meta.manuscriptFormat);
  return <OutlineBoard key={`${props.project.path}\n${format}`} {...props} />;
}

async function loadBoard(path: string): Promise<Board> {
  const [text, scenes, chapters, trash] = await Promise.all([
    api.ReadOutline(path),
    api.ListScenes(path),
    api.ListChapters(path),
    api.ListTrash(path),
  ]);
  const { board: parsed, partial } = parseOutlinesFile(text);
  const outlines = reconcileOutlines(parsed, { scenes, chapters, trash, projectPath: path });
  const written = serializeOutlines(outlines);
  if (!partial && written !== serializeOutlines(parsed)) void api.WriteOutline(path, written).catch(() => undefined);
  return { outlines, scenes, chapters, trash, readOnly: partial };
}

function OutlineBoard({ project, focusTarget }: SectionProps) {
  const path = project.path;
  const format = docFormat(project.meta.manuscriptFormat);
  const load = useLoad(() => loadBoard(path), []);
  const { update } = load;
  const board = load.data;

  const latest = useRef<Outline[] | undefined>(undefined);
  if (board && latest.current === undefined) latest.current = board.outlines;
  const autosave = useAutosave(async () => {
    if (latest.current) await api.WriteOutline(path, serializeOutlines(latest.current));
  });
  const { changed } = autosave;

  const [currentId, setCurrentId] = useState("");
  const [listShown, setListShown] = useState(true);
  const [openDoc, setOpenDoc] = useState<{ kind: DocKind; file: string } | null>(null);
  const [message, setMessage] = useState("");
  const [assigning, setAssigning] = useState<Assigning | null>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [dragged, setDragged] = useState<DragSource | null>(null);
  const [dropAt, setDropAt] = useState<DropPlace | null>(null);
  const [focusedCard, setFocusedCard] = useState<string | null>(null);
  const whileShown = useWhileShown();

  const outlines = board?.outlines ?? [];
  const shown = shownOutline(outlines, currentId);
  const manuscript = useMemo<Manuscript>(
    () => ({ scenes: board?.scenes ?? [], chapters: board?.chapters ?? [], trash: board?.trash ?? [], projectPath: path }),
    [board?.scenes, board?.chapters, board?.trash, path],
  );

  // What the stable actions below read: the latest state, not a render's.
  const live = useRef({ currentId, manuscript, format, dragged, dropAt, assigning, board });
  live.current = { currentId, manuscript, format, dragged, dropAt, assigning, board };

  useEffect(() => {
    if (load.error) setMessage(load.error);
  }, [load.error]);

  const fail = useCallback((failure: unknown) => setMessage(errorMessage(failure)), []);

  /** Every change of the outlines: at once in the view, then written by the autosave. */
  const edit = useCallback(
    (change: (outlines: Outline[]) => Outline[]) => {
      const held = latest.current;
      if (!held || live.current.board?.readOnly) return;
      const next = change(held);
      if (next === held) return;
      latest.current = next;
      update((data) => ({ ...data, outlines: next }));
      changed();
    },
    [update, changed],
  );

  const shownId = useCallback(() => {
    const held = latest.current ?? [];
    return shownOutline(held, live.current.currentId)?.id ?? "";
  }, []);

  const editShown = useCallback(
    (change: (outline: Outline) => Outline) => edit((held) => replaceOutline(held, shownId(), change)),
    [edit, shownId],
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

  const setLists = useCallback(
    (lists: Partial<Omit<Board, "outlines">>) => update((data) => ({ ...data, ...lists })),
    [update],
  );

  const refreshLists = useCallback(async () => {
    const [scenes, chapters, trash] = await whileShown(
      Promise.all([api.ListScenes(path), api.ListChapters(path), api.ListTrash(path)]),
    );
    setLists({ scenes, chapters, trash });
  }, [path, whileShown, setLists]);

  // Creating documents: one at a time, so two quick presses never pick the same name.
  const creating = useRef(false);
  const createDocument = useCallback(
    async (kind: DocKind): Promise<string | null> => {
      const held = live.current.board;
      if (creating.current || !held) return null;
      creating.current = true;
      try {
        const names = (kind === "scene" ? held.scenes : held.chapters).map((doc) => doc.filename);
        const { filename, number } = nextDocName(names, kind, docExtension(live.current.format));
        const title = `${kind === "scene" ? "Scene" : "Chapter"} ${number}`;
        const text = joinDocument(title, "", live.current.format);
        await whileShown(kind === "scene" ? api.WriteScene(path, filename, text) : api.WriteChapter(path, filename, text));
        const listed = await whileShown(kind === "scene" ? api.ListScenes(path) : api.ListChapters(path));
        setLists(kind === "scene" ? { scenes: listed } : { chapters: listed });
        return filename;
      } finally {
        creating.current = false;
      }
    },
    [path, whileShown, setLists],
  );

  // Assigning ends whenever another outline is shown; its arcs stay as they are.
  const show = useCallback((id: string) => {
    setCurrentId(id);
    setAssigning(null);
  }, []);

  // Focus target: once per target, after loading.
  const focused = useRef<string | null>(null);
  const [pendingFocus, setPendingFocus] = useState<string | null>(null);

  // A long spine draws the cards near the screen, and the ones the writer holds.
  const nodes = shown?.nodes ?? NO_NODES;
  const draggedCard = dragged?.type === "node" ? (nodes[dragged.index]?.id ?? null) : (dragged?.nodeId ?? null);
  const spineWindow = useSpineWindow(nodes, heldItems(nodes, focusedCard, [draggedCard, highlighted, pendingFocus]));
  const { track, itemOf } = spineWindow;
  useEffect(() => {
    if (!board || !focusTarget || focused.current === focusTarget) return;
    focused.current = focusTarget;
    const holder = outlineOfNode(board.outlines, focusTarget);
    if (!holder) return;
    setOpenDoc(null);
    if (holder.id !== shownOutline(board.outlines, live.current.currentId)?.id) show(holder.id);
    setPendingFocus(focusTarget);
  }, [board !== undefined, focusTarget, show]);
  const highlightTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(highlightTimer.current), []);
  useEffect(() => {
    if (!pendingFocus) return;
    const card = itemOf(pendingFocus);
    if (!card) return;
    setPendingFocus(null);
    card.scrollIntoView({ behavior: "smooth", block: "center" });
    setHighlighted(pendingFocus);
    clearTimeout(highlightTimer.current);
    highlightTimer.current = setTimeout(() => setHighlighted(null), HIGHLIGHT_MS);
  }, [pendingFocus, shown?.id, itemOf]);

  const cardActions = useMemo<CardActions>(() => {
    const docOf = (nodeId: string, armId: string | null) => {
      for (const outline of latest.current ?? []) {
        const node = outline.nodes.find((held) => held.id === nodeId);
        if (!node) continue;
        if (armId === null) return node.kind === "point" ? null : { kind: node.kind, file: node.file };
        const arm = node.arms.find((held) => held.id === armId);
        return arm ? { kind: arm.kind, file: arm.file } : null;
      }
      return null;
    };
    const dropTarget = (place: DropPlace): DropTarget | null => {
      const nodes = latest.current ? (shownOutline(latest.current, live.current.currentId)?.nodes ?? []) : [];
      if (place.place === "end") return { type: "slot", index: nodes.length };
      const index = nodes.findIndex((node) => node.id === place.nodeId);
      return index < 0 ? null : { type: place.place, index };
    };
    const samePlace = (a: DropPlace | null, b: DropPlace) => a !== null && a.nodeId === b.nodeId && a.place === b.place;
    const endDrag = () => {
      setDragged(null);
      setDropAt(null);
    };
    const startDrag = (source: DragSource, event: DragEvent<HTMLElement>) => {
      event.stopPropagation();
      const element = event.currentTarget;
      const box = element.getBoundingClientRect();
      event.dataTransfer.effectAllowed = "move";
      event.dataTransfer.setData(DRAG_TYPE, "");
      event.dataTransfer.setDragImage(element, event.clientX - box.left, event.clientY - box.top);
      setDragged(source);
    };
    return {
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
        const outline = latest.current && outlineOfNode(latest.current, nodeId);
        const index = outline?.nodes.findIndex((node) => node.id === nodeId) ?? -1;
        const node = outline?.nodes[index];
        if (!outline || !node || live.current.board?.readOnly) return;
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
      dragNode: (nodeId, event) => {
        const nodes = latest.current ? (shownOutline(latest.current, live.current.currentId)?.nodes ?? []) : [];
        startDrag({ type: "node", index: nodes.findIndex((node) => node.id === nodeId) }, event);
      },
      dragArm: (nodeId, armId, event) => startDrag({ type: "arm", nodeId, armId }, event),
      dragOver: (nodeId, place, event) => {
        if (!live.current.dragged) return;
        event.preventDefault();
        event.stopPropagation();
        event.dataTransfer.dropEffect = "move";
        const at: DropPlace = { nodeId, place };
        if (!samePlace(live.current.dropAt, at)) setDropAt(at);
      },
      dragLeave: (nodeId, place, event) => {
        const into = event.relatedTarget;
        if (into instanceof Node && event.currentTarget.contains(into)) return;
        if (samePlace(live.current.dropAt, { nodeId, place })) setDropAt(null);
      },
      drop: (nodeId, place, event) => {
        event.preventDefault();
        event.stopPropagation();
        dropOn({ nodeId, place });
      },
      dragEnd: endDrag,
      focusIn: setFocusedCard,
      focusOut: (nodeId, event) => {
        // Focus moving on to a card is kept by that card: until it arrives, this one stays drawn.
        const into = event.relatedTarget;
        if (into instanceof Element && into.closest(".outline-item")) return;
        setFocusedCard((held) => (held === nodeId ? null : held));
      },
      register: track,
    };

    function dropOn(place: DropPlace) {
      const source = live.current.dragged;
      endDrag();
      const target = dropTarget(place);
      if (!source || !target) return;
      editShown((outline) => {
        const nodes = applyDrop(outline.nodes, source, target);
        return nodes ? changeCards(outline, () => nodes) : outline;
      });
    }
  }, [path, edit, editNode, editShown, createDocument, refreshLists, whileShown, fail, track]);

  const arcActions = useMemo<ArcActions>(
    () => ({
      edit: (arcId, change) =>
        editShown((outline) => ({
          ...outline,
          groups: outline.groups.map((arc) => (arc.id === arcId ? { ...arc, ...change } : arc)),
        })),
      regroup: (arcId) => {
        const outline = latest.current && shownOutline(latest.current, live.current.currentId);
        if (outline) setAssigning({ arcId, before: outline.groups });
      },
      remove: (arcId) => {
        const outline = latest.current && shownOutline(latest.current, live.current.currentId);
        const index = outline?.groups.findIndex((arc) => arc.id === arcId) ?? -1;
        const arc = outline?.groups[index];
        if (!outline || !arc || live.current.board?.readOnly) return;
        if (live.current.assigning?.arcId === arcId) setAssigning(null);
        void sendToTrash(path, "outline-group", trashTitle("outline-group", arcTrashText(arc)), {
          parent: outline.id,
          index,
          item: arc,
        }).catch(() => undefined);
        editShown((from) => ({ ...from, groups: from.groups.filter((held) => held.id !== arcId) }));
      },
    }),
    [path, editShown],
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
    const held = latest.current ?? [];
    const index = held.findIndex((outline) => outline.id === id);
    const outline = held[index];
    if (held.length <= 1 || !outline || live.current.board?.readOnly) return;
    void sendToTrash(path, "outline", trashTitle("outline", outline.name), { parent: "", index, item: outline }).catch(
      () => undefined,
    );
    edit((from) => from.filter((kept) => kept.id !== id));
    if (shown?.id === id) show(held.find((kept) => kept.id !== id)?.id ?? "");
  }

  const onDocSaved = useCallback(
    (kind: DocKind, filename: string, title: string, wordCount: number) =>
      update((data) =>
        kind === "scene"
          ? { ...data, scenes: upsertDoc(data.scenes, { filename, title, wordCount }) }
          : { ...data, chapters: upsertDoc(data.chapters, { filename, title, wordCount }) },
      ),
    [update],
  );

  const arcMembers = assigning ? new Set(shown?.groups.find((arc) => arc.id === assigning.arcId)?.members) : null;
  const several = outlines.length > 1;
  const { tops, band } = spineWindow;
  const arcSpans = useMemo(() => arcBoxes(shown?.groups ?? [], nodes, tops, CONNECTOR_PX), [shown?.groups, nodes, tops]);
  const lanes = useMemo(() => arcLanes(arcSpans), [arcSpans]);
  const drawnArcs = new Map([...arcSpans].filter(([, box]) => band && meets(box, band)));
  const status = saveStatusText(autosave);

  if (openDoc) {
    return (
      <div className="outline-board">
        <div className="outline-editor">
          <div className="outline-editor-bar">
            <button type="button" onClick={() => setOpenDoc(null)}>
              ← Outline
            </button>
            <span className="dim">
              {kindGlyphs[openDoc.kind]} {openDoc.kind === "scene" ? "Scene" : "Chapter"} ·{" "}
              {openDoc.kind === "scene" ? "manuscript/scenes/" : "manuscript/"}
              {openDoc.file}
            </span>
          </div>
          <DocumentEditor
            key={`${openDoc.kind}:${openDoc.file}`}
            path={path}
            doc={{ kind: openDoc.kind, filename: openDoc.file }}
            format={format}
            onSaved={onDocSaved}
          />
        </div>
      </div>
    );
  }

  return (
    <div className="outline-board">
      {several && listShown && shown && (
        <OutlinesList
          outlines={outlines}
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
          style={{ paddingLeft: arcRoom(lanes) }}
          ref={spineWindow.scrollerRef}
          onScroll={spineWindow.onScroll}
        >
          {board?.readOnly && <p className="outline-message message">{READ_ONLY_MESSAGE}</p>}
          {message && (
            <p className="outline-message message" role="alert">
              {message}
            </p>
          )}
          {!board ? (
            !load.error && <p className="outline-loading dim">Loading…</p>
          ) : (
            shown && (
              <div className="spine" ref={spineWindow.spineRef}>
                {shown.nodes.length === 0 && (
                  <p className="outline-empty dim">Your story's spine starts here. Add a story point or a scene below.</p>
                )}
                <ArcLayer outline={shown} boxes={drawnArcs} lanes={lanes} assigning={assigning !== null} actions={arcActions} />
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
                      drop={dropAt && dropAt.nodeId === node.id && dropAt.place !== "end" ? dropAt.place : null}
                      dragging={dragged?.type === "node" && draggedCard === node.id}
                      highlighted={highlighted === node.id}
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
              <button type="button" disabled={!board} onClick={addStoryPoint}>
                + Story Point
              </button>
              <button type="button" disabled={!board} onClick={() => addDocumentCard("scene")}>
                + Scene
              </button>
              <button type="button" disabled={!board} onClick={() => addDocumentCard("chapter")}>
                + Chapter
              </button>
              <button type="button" disabled={!board} onClick={addPlotArc}>
                + Plot Arc
              </button>
              {!several && (
                <button type="button" disabled={!board} title="Add a parallel outline" onClick={newOutline}>
                  + Outline
                </button>
              )}
            </>
          )}
          <span className={`outline-status${autosave.status === "error" ? " message" : ""}`}>{status}</span>
        </div>
      </div>
    </div>
  );
}
