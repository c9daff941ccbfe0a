// A character sheet: one file per character in `characters`, with its
// attributes (free text or a number on a scale) and its emotional arc.

import {
  isObject,
  optionalString,
  readBoardFile,
  readChoice,
  readNumber,
  readString,
  serializeBoard,
  type BoardRead,
  type JsonObject,
  type KeyOrder,
} from "./board-file";
import { damagedItem, insertAt } from "./trash-payload";

export type AttributeType = "text" | "scale";

export interface CharacterAttribute {
  id: string;
  label: string;
  type: AttributeType;
  /** The text, or the scale number as typed. */
  value: string;
  min: number;
  max: number;
}

export interface ArcBeat {
  id: string;
  text: string;
  /** An outline node's id, or "" when not linked. */
  outlineId: string;
}

export interface CharacterRecord {
  name: string;
  pronunciation: string;
  role: string;
  bio: string;
  attrs: CharacterAttribute[];
  arc: ArcBeat[];
}

export function emptyCharacter(): CharacterRecord {
  return { name: "", pronunciation: "", role: "", bio: "", attrs: [], arc: [] };
}

export function newAttribute(id: string): CharacterAttribute {
  return { id, label: "", type: "text", value: "", min: 1, max: 10 };
}

export function newBeat(id: string): ArcBeat {
  return { id, text: "", outlineId: "" };
}

function readAttribute(from: JsonObject): CharacterAttribute | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return {
    id,
    label: readString(from, "label"),
    type: readChoice<AttributeType>(from, "type", ["scale"], "text"),
    value: readString(from, "value"),
    min: readNumber(from, "min", 1),
    max: readNumber(from, "max", 10),
  };
}

function readBeat(from: JsonObject): ArcBeat | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return { id, text: readString(from, "text"), outlineId: readString(from, "outlineId") };
}

export function parseCharacterFile(text: string): BoardRead<CharacterRecord> {
  return readBoardFile(text, emptyCharacter, (file, reader) => ({
    name: readString(file, "name"),
    pronunciation: readString(file, "pronunciation"),
    role: readString(file, "role"),
    bio: readString(file, "bio"),
    attrs: reader.records(file, "attrs", readAttribute),
    arc: reader.records(file, "arc", readBeat),
  }));
}

export function parseCharacter(text: string): CharacterRecord {
  return parseCharacterFile(text).board;
}

const attributeOrder: KeyOrder<CharacterAttribute> = ["id", "label", "type", "value", "min", "max"];
const beatOrder: KeyOrder<ArcBeat> = ["id", "text", "outlineId"];
const characterOrder: KeyOrder<CharacterRecord> = [
  "name",
  "pronunciation",
  "role",
  "bio",
  ["attrs", attributeOrder],
  ["arc", beatOrder],
];

export function serializeCharacter(record: CharacterRecord): string {
  return serializeBoard(record, characterOrder);
}

export function isCharacterEmpty(record: CharacterRecord): boolean {
  const blank = (text: string) => text.trim() === "";
  return (
    blank(record.name) &&
    blank(record.pronunciation) &&
    blank(record.role) &&
    blank(record.bio) &&
    record.attrs.length === 0 &&
    record.arc.length === 0
  );
}

/** How far along its scale an attribute stands, 0 to 1; null when that cannot be told. */
export function scaleFraction({ value, min, max }: Pick<CharacterAttribute, "value" | "min" | "max">): number | null {
  const typed = value.trim();
  if (typed === "" || !(max > min)) return null;
  const number = Number(typed);
  if (!Number.isFinite(number)) return null;
  return Math.min(1, Math.max(0, (number - min) / (max - min)));
}

/** The name shown for a sheet: its trimmed name, or the file name without ".json". */
export function characterName(name: string, filename: string): string {
  return name.trim() || filename.replace(/\.json$/, "");
}

/** The raw trash title of a removed attribute. */
export function attributeTrashText({ label, value }: CharacterAttribute): string {
  return `${label || "attribute"}: ${value}`;
}

/** The list with the item at `index` swapped with its neighbour `step` away; unchanged past either end. */
export function swapWithNeighbour<T>(list: readonly T[], index: number, step: -1 | 1): T[] {
  const other = index + step;
  const here = list[index];
  const there = list[other];
  if (here === undefined || there === undefined) return [...list];
  const next = [...list];
  next[index] = there;
  next[other] = here;
  return next;
}

export type CharacterItemKind = "char-attr" | "char-arc";

/** The sheet with a restored attribute or beat at its old place; throws when the stored item is unreadable. */
export function insertCharacterItem(
  record: CharacterRecord,
  kind: CharacterItemKind,
  index: number,
  item: unknown,
): CharacterRecord {
  if (!isObject(item)) throw damagedItem();
  if (kind === "char-attr") {
    const attribute = readAttribute(item);
    if (!attribute) throw damagedItem();
    return { ...record, attrs: insertAt(record.attrs, index, attribute) };
  }
  const beat = readBeat(item);
  if (!beat) throw damagedItem();
  return { ...record, arc: insertAt(record.arc, index, beat) };
}
