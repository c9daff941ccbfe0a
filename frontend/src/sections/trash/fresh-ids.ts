// A restored item keeps its id unless an item of its board holds it by now
// (a book copied back, a board restored from a backup): then it gets a new
// one, and so do the items stored inside it whose ids are taken, so that two
// items never share an id. Ids are unique per list across a board file, as
// the board readers keep them.

import type { ManuscriptPart } from "../../bridge/records";
import { isObject, type JsonObject } from "../../model/board-file";
import type { Atlas } from "../../model/atlas";
import type { CharacterRecord } from "../../model/character";
import type { NoteBoard } from "../../model/note-board";
import type { Outline } from "../../model/outline";
import type { ItemKind } from "../../model/trash-records";

export type MakeId = () => string;

/** The ids a board file holds, by the list key they belong to. */
export class TakenIds {
  private readonly lists = new Map<string, Set<string>>();

  constructor(private readonly makeId: MakeId) {}

  hold(list: string, records: readonly { id: string }[]): this {
    const held = this.list(list);
    for (const record of records) held.add(record.id);
    return this;
  }

  /** The id itself when it is free in the list, else a new one; taken from then on. */
  claim(list: string, id: string): string {
    const held = this.list(list);
    let free = id;
    while (free === "" || held.has(free)) free = this.makeId();
    held.add(free);
    return free;
  }

  private list(name: string): Set<string> {
    let held = this.lists.get(name);
    if (!held) this.lists.set(name, (held = new Set()));
    return held;
  }
}

export const outlineIds = (outlines: readonly Outline[], makeId: MakeId) => {
  const nodes = outlines.flatMap((outline) => outline.nodes);
  return new TakenIds(makeId)
    .hold("outlines", outlines)
    .hold("nodes", nodes)
    .hold("arms", nodes.flatMap((node) => node.arms))
    .hold("groups", outlines.flatMap((outline) => outline.groups));
};

export const noteBoardIds = (board: NoteBoard, makeId: MakeId) =>
  new TakenIds(makeId).hold("notes", board.notes).hold("threads", board.threads);

export const atlasIds = (atlas: Atlas, makeId: MakeId) =>
  new TakenIds(makeId)
    .hold("maps", atlas.maps)
    .hold("pins", atlas.maps.flatMap((map) => map.pins))
    .hold("regions", atlas.maps.flatMap((map) => map.regions));

export const characterIds = (record: CharacterRecord, makeId: MakeId) =>
  new TakenIds(makeId).hold("attrs", record.attrs).hold("arc", record.arc);

export const partIds = (parts: readonly ManuscriptPart[], makeId: MakeId) =>
  new TakenIds(makeId).hold("parts", parts);

/** Old id → new id of the records that were given new ones. */
type Renamed = Map<string, string>;

/** The stored record with an id free in the list; a record without a text id is left to the board's reader. */
function withFreeId(taken: TakenIds, list: string, record: JsonObject, renamed?: Renamed): JsonObject {
  const id = record["id"];
  if (typeof id !== "string") return record;
  const free = taken.claim(list, id);
  if (free === id) return record;
  renamed?.set(id, free);
  return { ...record, id: free };
}

function changeEach(record: JsonObject, key: string, change: (element: JsonObject) => JsonObject): JsonObject {
  const list = record[key];
  if (!Array.isArray(list)) return record;
  return { ...record, [key]: list.map((element: unknown) => (isObject(element) ? change(element) : element)) };
}

const renamedTo = (renamed: Renamed) => (value: unknown) =>
  typeof value === "string" ? (renamed.get(value) ?? value) : value;

function freeNode(taken: TakenIds, node: JsonObject, renamed?: Renamed): JsonObject {
  const withArms = changeEach(node, "arms", (arm) => withFreeId(taken, "arms", arm));
  return withFreeId(taken, "nodes", withArms, renamed);
}

function freeOutline(taken: TakenIds, outline: JsonObject): JsonObject {
  const renamed: Renamed = new Map();
  const withNodes = changeEach(outline, "nodes", (node) => freeNode(taken, node, renamed));
  const withGroups = changeEach(withNodes, "groups", (group) => {
    const members = group["members"];
    const linked = Array.isArray(members) ? { ...group, members: members.map(renamedTo(renamed)) } : group;
    return withFreeId(taken, "groups", linked);
  });
  return withFreeId(taken, "outlines", withGroups);
}

/** A note and its threads: the threads follow the note to its new id. */
function freeNote(taken: TakenIds, stored: JsonObject): JsonObject {
  const renamed: Renamed = new Map();
  const note = stored["note"];
  const freed = isObject(note) ? { ...stored, note: withFreeId(taken, "notes", note, renamed) } : stored;
  const ends = renamedTo(renamed);
  return changeEach(freed, "threads", (thread) =>
    withFreeId(taken, "threads", { ...thread, from: ends(thread["from"]), to: ends(thread["to"]) }),
  );
}

function freeMap(taken: TakenIds, map: JsonObject): JsonObject {
  const withPins = changeEach(map, "pins", (pin) => withFreeId(taken, "pins", pin));
  const withRegions = changeEach(withPins, "regions", (region) => withFreeId(taken, "regions", region));
  return withFreeId(taken, "maps", withRegions);
}

const freeIn = (list: string) => (taken: TakenIds, record: JsonObject) => withFreeId(taken, list, record);

const freeItem: Readonly<Record<ItemKind, (taken: TakenIds, item: JsonObject) => JsonObject>> = {
  "outline-node": (taken, node) => freeNode(taken, node),
  "outline-group": freeIn("groups"),
  outline: freeOutline,
  note: freeNote,
  thread: freeIn("threads"),
  map: freeMap,
  pin: freeIn("pins"),
  region: freeIn("regions"),
  "char-attr": freeIn("attrs"),
  "char-arc": freeIn("arc"),
  part: freeIn("parts"),
};

/** The stored item with the ids it would share with its board renewed; anything else is left to the board's reader. */
export function withFreeIds(kind: ItemKind, item: unknown, taken: TakenIds): unknown {
  return isObject(item) ? freeItem[kind](taken, item) : item;
}
