// The sections of a project and the focus targets that send the writer into
// one of them. A focus target is a short text whose form each section sets;
// search writes them, the section's view reads them, so both go through here.

import type { DocKind } from "./file-names";

export const sectionKeys = [
  "manuscript",
  "outline",
  "characters",
  "worldbuilding",
  "noteboard",
  "trash",
  "settings",
] as const;

export type SectionKey = (typeof sectionKeys)[number];

/** Views jump to one another with a section and an optional focus target. */
export type Navigate = (section: SectionKey, focusTarget?: string) => void;

/** A chapter or scene, named by its file. */
export interface DocRef {
  kind: DocKind;
  filename: string;
}

/** "chapter:<file>" or "scene:<file>". */
export function manuscriptTarget({ kind, filename }: DocRef): string {
  return `${kind}:${filename}`;
}

/** The document a manuscript target names; any other target is none. */
export function parseManuscriptTarget(target: string | null | undefined): DocRef | null {
  const split = splitTarget(target);
  if (!split || (split.head !== "chapter" && split.head !== "scene")) return null;
  return { kind: split.head, filename: split.rest };
}

/** What the world building section shows: a codex entry by file name, or the atlas. */
export type WorldTarget = { tab: "codex"; filename: string } | { tab: "atlas" };

export function worldTarget(target: WorldTarget): string {
  return target.tab === "atlas" ? "atlas" : `codex:${target.filename}`;
}

export function parseWorldTarget(target: string | null | undefined): WorldTarget | null {
  if (target === "atlas") return { tab: "atlas" };
  const split = splitTarget(target);
  return split?.head === "codex" ? { tab: "codex", filename: split.rest } : null;
}

// The outline (a node id), the characters (a file name) and the note board (a
// note id) take the bare name as their target.

/** "head:rest", cut at the first colon, with a rest that is not empty. */
function splitTarget(target: string | null | undefined): { head: string; rest: string } | null {
  if (!target) return null;
  const colon = target.indexOf(":");
  if (colon < 0 || colon === target.length - 1) return null;
  return { head: target.slice(0, colon), rest: target.slice(colon + 1) };
}
