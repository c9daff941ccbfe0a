// A codex entry of the world-building section: one JSON file per entry in
// worldbuilding/codex, listed grouped by category. Entries are documents: the
// backend trashes and restores them whole, so there is no item insert here.

import { readBoardFile, readString, serializeBoard, type BoardRead, type KeyOrder } from "./board-file";
import { trimSpace } from "./document";

export interface CodexEntry {
  title: string;
  pronunciation: string;
  category: string;
  /** Plain text; bullet lines and **bold** spans carry meaning. */
  body: string;
}

const entryOrder: KeyOrder<CodexEntry> = ["title", "pronunciation", "category", "body"];

export function emptyCodexEntry(): CodexEntry {
  return { title: "", pronunciation: "", category: "", body: "" };
}

export function parseCodexEntryFile(text: string): BoardRead<CodexEntry> {
  return readBoardFile(text, emptyCodexEntry, (from) => ({
    title: readString(from, "title"),
    pronunciation: readString(from, "pronunciation"),
    category: readString(from, "category"),
    body: readString(from, "body"),
  }));
}

export function parseCodexEntry(text: string): CodexEntry {
  return parseCodexEntryFile(text).board;
}

export function serializeCodexEntry(entry: CodexEntry): string {
  return serializeBoard(entry, entryOrder);
}

export function isCodexEntryEmpty(entry: CodexEntry): boolean {
  return [entry.title, entry.pronunciation, entry.category, entry.body].every((field) => trimSpace(field) === "");
}

/** Offered in the category field after the categories already in use. */
export const defaultCategories = ["Locations", "Magic", "Politics", "History", "Religion", "Culture", "Factions"] as const;

export const UNCATEGORIZED = "Uncategorized";

/** An entry as the list shows it and the atlas links to it. */
export interface CodexListing {
  filename: string;
  title: string;
  category: string;
}

export function codexFileTitle(filename: string): string {
  return filename.replace(/\.json$/, "");
}

/** The trimmed title, or the file name without ".json" when it is blank. */
export function codexDisplayTitle({ filename, title }: CodexListing): string {
  return trimSpace(title) || codexFileTitle(filename);
}

export interface CategoryGroup<T> {
  category: string;
  entries: T[];
}

const categoryOrder = new Intl.Collator(undefined);

/**
 * Entries by trimmed category, in list order within a group; groups sorted
 * by their lower-cased names in the writer's locale, "Uncategorized" last.
 */
export function groupByCategory<T extends { category: string }>(entries: readonly T[]): CategoryGroup<T>[] {
  const groups = new Map<string, T[]>();
  for (const entry of entries) {
    const key = trimSpace(entry.category) || UNCATEGORIZED;
    const group = groups.get(key);
    if (group) group.push(entry);
    else groups.set(key, [entry]);
  }
  const keys = [...groups.keys()].sort((a, b) => {
    if (a === UNCATEGORIZED || b === UNCATEGORIZED) return Number(a === UNCATEGORIZED) - Number(b === UNCATEGORIZED);
    return categoryOrder.compare(a.toLowerCase(), b.toLowerCase());
  });
  return keys.map((category) => ({ category, entries: groups.get(category) ?? [] }));
}

/** The trimmed, non-blank categories of the entries, each once, in list order. */
export function categoriesInUse(entries: readonly { category: string }[]): string[] {
  const seen = new Set<string>();
  for (const { category } of entries) {
    const trimmed = trimSpace(category);
    if (trimmed !== "") seen.add(trimmed);
  }
  return [...seen];
}

/** The category field's suggestions: those in use, then the defaults not among them. */
export function categorySuggestions(inUse: readonly string[]): string[] {
  return [...inUse, ...defaultCategories.filter((category) => !inUse.includes(category))];
}
