// The manuscript view's rules, apart from its components: selection, order,
// part dividers, word totals and the session count.

import type { DocKind } from "../../model/file-names";
import type { DocRef } from "../../model/sections";

export interface DocRow {
  filename: string;
  title: string;
  wordCount: number;
}

export interface PartDivider {
  id: string;
  label: string;
  before: string;
}

/** The open document of the view. */
export type Selection = DocRef;

/** A row of a list by position; as a drop target, the list's length is its end zone. */
export interface ListPlace {
  kind: DocKind;
  index: number;
}

/**
 * Which document to open after the selected one was deleted from `kind`'s list:
 * the one now at its place, else the new last one, else the first of the other list.
 */
export function selectionAfterDelete(
  kind: DocKind,
  formerIndex: number,
  chapters: readonly DocRow[],
  scenes: readonly DocRow[],
): Selection | null {
  const same = kind === "chapter" ? chapters : scenes;
  const otherKind: DocKind = kind === "chapter" ? "scene" : "chapter";
  const other = kind === "chapter" ? scenes : chapters;
  const inSame = same[Math.min(Math.max(formerIndex, 0), same.length - 1)];
  if (inSame) return { kind, filename: inSame.filename };
  const first = other[0];
  return first ? { kind: otherKind, filename: first.filename } : null;
}

/**
 * A list after dropping the row at `source` on target `target` (a row index
 * puts it before that row; the list's length is the end zone). Null when the
 * drop changes nothing.
 */
export function moveRow<T>(list: readonly T[], source: number, target: number): T[] | null {
  if (source < 0 || source >= list.length) return null;
  if (target === source || target === source + 1) return null;
  const next = [...list];
  const [row] = next.splice(source, 1);
  if (row === undefined) return null;
  next.splice(source < target ? target - 1 : target, 0, row);
  return next;
}

/** The parts whose chapter is still listed, and whether any had to go. */
export function keepLiveParts(
  parts: readonly PartDivider[],
  chapters: readonly DocRow[],
): { parts: PartDivider[]; dropped: boolean } {
  const names = new Set(chapters.map((chapter) => chapter.filename));
  const kept = parts.filter((part) => names.has(part.before));
  return { parts: kept, dropped: kept.length !== parts.length };
}

/** The parts with a new divider above `before`, or null when it already has one. */
export function addPart(parts: readonly PartDivider[], before: string, id: string): PartDivider[] | null {
  if (parts.some((part) => part.before === before)) return null;
  return [...parts, { id, label: "New Part", before }];
}

/** Puts the saved document's new title and count into its row. */
export function updateRow(rows: readonly DocRow[], filename: string, title: string, wordCount: number): DocRow[] {
  return rows.map((row) => (row.filename === filename ? { filename, title, wordCount } : row));
}

export function wordTotal(chapters: readonly DocRow[], scenes: readonly DocRow[]): number {
  const sum = (rows: readonly DocRow[]) => rows.reduce((total, row) => total + row.wordCount, 0);
  return sum(chapters) + sum(scenes);
}

/**
 * The session's starting total: the current total at first, then never above
 * it, so that words deleted during the session do not have to be rewritten
 * before new ones count.
 */
export function nextBaseline(stored: number | undefined, total: number): number {
  return stored === undefined ? total : Math.min(stored, total);
}

export function sessionWords(total: number, baseline: number): number {
  return Math.max(0, total - baseline);
}

/** How much of a word meter's track is filled, from 0 to 1. */
export function meterFraction(value: number, goal: number): number {
  if (goal <= 0) return 0;
  return Math.min(1, Math.max(0, value / goal));
}
