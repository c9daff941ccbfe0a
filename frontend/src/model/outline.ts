// outline.json: every outline of the book, each a spine of cards (story
// points, scene and chapter cards with their arms) and its plot arcs. Besides
// reading and writing, the rules that keep a loaded outline true to the
// manuscript and the rules of dragging cards and arms about.

import type { ChapterInfo, TrashItem } from "../bridge/records";
import {
  BoardReader,
  isObject,
  optionalString,
  readBoardFile,
  readChoice,
  readNonEmptyString,
  readString,
  serializeBoard,
  type BoardRead,
  type JsonObject,
  type KeyOrder,
} from "./board-file";
import type { DocKind } from "./file-names";
import { newId } from "./ids";
import { damagedItem, insertAt } from "./trash-payload";

export type NodeKind = "point" | DocKind;
export type TagColor = "" | "dark" | "green" | "orange";

export const tagColors = ["dark", "green", "orange"] as const;
const tagChoices: readonly TagColor[] = ["", ...tagColors];

export interface OutlineArm {
  id: string;
  kind: DocKind;
  file: string;
}

export interface OutlineNode {
  id: string;
  kind: NodeKind;
  title: string;
  note: string;
  tag: TagColor;
  tagLabel: string;
  file: string;
  arms: OutlineArm[];
}

export interface PlotArc {
  id: string;
  label: string;
  note: string;
  color: TagColor;
  members: string[];
}

export interface Outline {
  id: string;
  name: string;
  nodes: OutlineNode[];
  groups: PlotArc[];
}

export const DEFAULT_OUTLINE_ID = "outline-1";

export function defaultOutline(): Outline {
  return { id: DEFAULT_OUTLINE_ID, name: "Main Plot", nodes: [], groups: [] };
}

// Reading

function readArm(from: JsonObject): OutlineArm | null {
  const file = optionalString(from, "file");
  if (file === undefined || file === "") return null;
  return {
    id: optionalString(from, "id") ?? file,
    kind: readChoice<DocKind>(from, "kind", ["chapter"], "scene"),
    file,
  };
}

function readNode(from: JsonObject, reader: BoardReader): OutlineNode | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return {
    id,
    kind: readChoice<NodeKind>(from, "kind", ["scene", "chapter"], "point"),
    title: readString(from, "title"),
    note: readString(from, "note"),
    tag: readChoice(from, "tag", tagChoices, ""),
    tagLabel: readString(from, "tagLabel"),
    file: readString(from, "file"),
    arms: reader.records(from, "arms", readArm),
  };
}

function readArc(from: JsonObject, reader: BoardReader): PlotArc | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return {
    id,
    label: readString(from, "label"),
    note: readString(from, "note"),
    color: readChoice(from, "color", tagChoices, "green"),
    members: reader.strings(from, "members"),
  };
}

function readSpine(from: JsonObject, reader: BoardReader): Pick<Outline, "nodes" | "groups"> {
  return {
    nodes: reader.records(from, "nodes", (node) => readNode(node, reader)),
    groups: reader.records(from, "groups", (arc) => readArc(arc, reader)),
  };
}

function readOutline(from: JsonObject, index: number, reader: BoardReader): Outline {
  return {
    id: readNonEmptyString(from, "id", `outline-${index + 1}`),
    name: readNonEmptyString(from, "name", `Outline ${index + 1}`),
    ...readSpine(from, reader),
  };
}

const defaultOutlines = () => [defaultOutline()];

/** Every outline of the file; never fails, never empty. */
export function parseOutlinesFile(text: string): BoardRead<Outline[]> {
  return readBoardFile(text, defaultOutlines, (file, reader) => {
    const listed = file["outlines"];
    if (Array.isArray(listed) && listed.length > 0) {
      return reader.list(file, "outlines", (element, index) =>
        reader.uniqueId("outlines", readOutline(isObject(element) ? element : {}, index, reader)),
      );
    }
    // The older form: one outline's nodes and groups at the top level.
    if (Array.isArray(file["nodes"]) || Array.isArray(file["groups"])) {
      return [{ ...defaultOutline(), ...readSpine(file, reader) }];
    }
    return defaultOutlines();
  });
}

export function parseOutlines(text: string): Outline[] {
  return parseOutlinesFile(text).board;
}

// Writing

const armOrder: KeyOrder<OutlineArm> = ["id", "kind", "file"];
const nodeOrder: KeyOrder<OutlineNode> = ["id", "kind", "title", "note", "tag", "tagLabel", "file", ["arms", armOrder]];
const arcOrder: KeyOrder<PlotArc> = ["id", "label", "note", "color", "members"];
const outlineOrder: KeyOrder<Outline> = ["id", "name", ["nodes", nodeOrder], ["groups", arcOrder]];
const fileOrder: KeyOrder<{ outlines: Outline[] }> = [["outlines", outlineOrder]];

export function serializeOutlines(outlines: readonly Outline[]): string {
  return serializeBoard({ outlines: [...outlines] }, fileOrder);
}

// Rules of the cards

/** Whether a document of `kind` may hang off a card of `target`'s kind. */
export function canAttach(kind: DocKind, target: NodeKind): boolean {
  if (target === "point") return true;
  return target === "scene" && kind === "chapter";
}

function blankCard(kind: NodeKind, file: string, id: string): OutlineNode {
  return { id, kind, title: "", note: "", tag: "", tagLabel: "", file, arms: [] };
}

export function documentCard(kind: DocKind, file: string, id: string): OutlineNode {
  return blankCard(kind, file, id);
}

export function storyPoint(id: string): OutlineNode {
  return blankCard("point", "", id);
}

/** Chapter arms of scene cards leave as chapter cards right after their scene. */
export function splitChapterArms(nodes: readonly OutlineNode[], makeId: () => string = newId): OutlineNode[] {
  if (!nodes.some((node) => node.kind === "scene" && node.arms.some((arm) => arm.kind === "chapter"))) {
    return [...nodes];
  }
  return nodes.flatMap((node) => {
    if (node.kind !== "scene" || !node.arms.some((arm) => arm.kind === "chapter")) return [node];
    const chapters = node.arms.filter((arm) => arm.kind === "chapter");
    return [
      { ...node, arms: node.arms.filter((arm) => arm.kind !== "chapter") },
      ...chapters.map((arm) => documentCard("chapter", arm.file, makeId())),
    ];
  });
}

/** The arcs with members that are cards of `nodes`; an arc left empty goes. */
export function pruneArcs(groups: readonly PlotArc[], nodes: readonly OutlineNode[]): PlotArc[] {
  const ids = new Set(nodes.map((node) => node.id));
  const kept: PlotArc[] = [];
  for (const arc of groups) {
    const members = arc.members.filter((id) => ids.has(id));
    if (members.length === 0) continue;
    kept.push(members.length === arc.members.length ? arc : { ...arc, members });
  }
  return kept;
}

/** Every change of an outline's cards: the change, then chapter arms split off, then the arcs cleaned. */
export function changeCards(
  outline: Outline,
  change: (nodes: OutlineNode[]) => OutlineNode[],
  makeId: () => string = newId,
): Outline {
  const nodes = splitChapterArms(change(outline.nodes), makeId);
  return { ...outline, nodes, groups: pruneArcs(outline.groups, nodes) };
}

// The manuscript as the board sees it

export interface Manuscript {
  scenes: readonly ChapterInfo[];
  chapters: readonly ChapterInfo[];
  trash: readonly TrashItem[];
  projectPath: string;
}

function listed(manuscript: Manuscript, kind: DocKind): readonly ChapterInfo[] {
  return kind === "scene" ? manuscript.scenes : manuscript.chapters;
}

export function listedDoc(manuscript: Manuscript, kind: DocKind, file: string): ChapterInfo | undefined {
  return listed(manuscript, kind).find((doc) => doc.filename === file);
}

/** The trash entry of a document: the first with its kind, file name and project. */
export function trashEntry(manuscript: Manuscript, kind: DocKind, file: string): TrashItem | undefined {
  return manuscript.trash.find(
    (item) => item.kind === kind && item.filename === file && item.projectPath === manuscript.projectPath,
  );
}

export type DocState = "ok" | "trashed";

export function docState(manuscript: Manuscript, kind: DocKind, file: string): DocState {
  return listedDoc(manuscript, kind, file) ? "ok" : "trashed";
}

const otherKind = (kind: DocKind): DocKind => (kind === "scene" ? "chapter" : "scene");

/** A document promoted or demoted elsewhere is listed under the other kind now. */
function settledKind(manuscript: Manuscript, kind: DocKind, file: string): DocKind {
  if (listedDoc(manuscript, kind, file)) return kind;
  return listedDoc(manuscript, otherKind(kind), file) ? otherKind(kind) : kind;
}

/** Whether the document still exists, listed or in the trash. */
function known(manuscript: Manuscript, kind: DocKind, file: string): boolean {
  return listedDoc(manuscript, kind, file) !== undefined || trashEntry(manuscript, kind, file) !== undefined;
}

function reconcileNode(node: OutlineNode, manuscript: Manuscript): OutlineNode | null {
  const arms = node.arms
    .map((arm) => ({ ...arm, kind: settledKind(manuscript, arm.kind, arm.file) }))
    .filter((arm) => known(manuscript, arm.kind, arm.file));
  if (node.kind === "point") return { ...node, arms };
  const kind = settledKind(manuscript, node.kind, node.file);
  return known(manuscript, kind, node.file) ? { ...node, kind, arms } : null;
}

/** The outlines as loaded, made true to the manuscript's documents. */
export function reconcileOutlines(
  outlines: readonly Outline[],
  manuscript: Manuscript,
  makeId: () => string = newId,
): Outline[] {
  return outlines.map((outline) =>
    changeCards(
      outline,
      (nodes) => nodes.flatMap((node) => reconcileNode(node, manuscript) ?? []),
      makeId,
    ),
  );
}

// Dragging and dropping

export type DragSource = { type: "node"; index: number } | { type: "arm"; nodeId: string; armId: string };

/** A slot is the connector above card `index` (the spine's length: the end zone); a card is the card itself. */
export type DropTarget = { type: "slot"; index: number } | { type: "card"; index: number };

function moveNode(nodes: readonly OutlineNode[], from: number, to: number): OutlineNode[] | null {
  if (from < 0 || from >= nodes.length || to === from || to === from + 1) return null;
  const next = [...nodes];
  const [node] = next.splice(from, 1);
  if (!node) return null;
  next.splice(from < to ? to - 1 : to, 0, node);
  return next;
}

function dropNodeOnCard(nodes: readonly OutlineNode[], from: number, onto: number, makeId: () => string) {
  const dragged = nodes[from];
  const target = nodes[onto];
  if (!dragged || !target || from === onto) return null;
  if (dragged.kind === "point" || !canAttach(dragged.kind, target.kind)) return moveNode(nodes, from, onto);
  const arms = [...target.arms, ...dragged.arms, { id: makeId(), kind: dragged.kind, file: dragged.file }];
  return nodes.flatMap((node, index) => (index === from ? [] : index === onto ? [{ ...node, arms }] : [node]));
}

function dropArm(nodes: readonly OutlineNode[], source: { nodeId: string; armId: string }, target: DropTarget, makeId: () => string) {
  const owner = nodes.findIndex((node) => node.id === source.nodeId);
  const arm = nodes[owner]?.arms.find((held) => held.id === source.armId);
  if (!arm) return null;
  const withoutArm = nodes.map((node, index) =>
    index === owner ? { ...node, arms: node.arms.filter((held) => held.id !== arm.id) } : node,
  );
  if (target.type === "slot") {
    return insertAt(withoutArm, target.index, documentCard(arm.kind, arm.file, makeId()));
  }
  const onto = nodes[target.index];
  if (!onto || target.index === owner || !canAttach(arm.kind, onto.kind)) return null;
  return withoutArm.map((node, index) => (index === target.index ? { ...node, arms: [...node.arms, arm] } : node));
}

/** The cards after a drop, or null when it changes nothing. */
export function applyDrop(
  nodes: readonly OutlineNode[],
  source: DragSource,
  target: DropTarget,
  makeId: () => string = newId,
): OutlineNode[] | null {
  if (source.type === "arm") return dropArm(nodes, source, target, makeId);
  if (target.type === "slot") return moveNode(nodes, source.index, target.index);
  return dropNodeOnCard(nodes, source.index, target.index, makeId);
}

// Moments: the nodes a character's arc beat can link to

export interface OutlineMoment {
  id: string;
  label: string;
}

export const kindGlyphs: Readonly<Record<NodeKind, string>> = { point: "•", scene: "◇", chapter: "§" };

/** One moment per node of every outline; `titles` maps a document's file name to its title. */
export function outlineMoments(outlines: readonly Outline[], titles: ReadonlyMap<string, string>): OutlineMoment[] {
  const several = outlines.length > 1;
  return outlines.flatMap((outline) =>
    outline.nodes.map((node) => {
      const text =
        node.kind === "point" ? node.title || "Story point" : titles.get(node.file) || node.title || node.file;
      const label = `${kindGlyphs[node.kind]} ${text}`;
      return { id: node.id, label: several ? `${outline.name} — ${label}` : label };
    }),
  );
}

// Putting a trashed item back

export type OutlineItemKind = "outline-node" | "outline-group" | "outline";

/** The outlines with a restored item at its old place; throws when the stored item is unreadable. */
export function insertOutlineItem(
  outlines: readonly Outline[],
  kind: OutlineItemKind,
  parent: string,
  index: number,
  item: unknown,
): Outline[] {
  if (!isObject(item)) throw damagedItem();
  const reader = new BoardReader();
  if (kind === "outline") return insertAt(outlines, index, readOutline(item, outlines.length, reader));
  const target = outlines.find((outline) => outline.id === parent) ?? outlines[0];
  const into = (change: (outline: Outline) => Outline) =>
    outlines.map((outline) => (outline === target ? change(outline) : outline));
  if (kind === "outline-node") {
    const node = readNode(item, reader);
    if (!node) throw damagedItem();
    return into((outline) => ({ ...outline, nodes: insertAt(outline.nodes, index, node) }));
  }
  const arc = readArc(item, reader);
  if (!arc) throw damagedItem();
  return into((outline) => ({ ...outline, groups: insertAt(outline.groups, index, arc) }));
}
