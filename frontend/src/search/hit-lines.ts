// The plain lines the panel draws around its hits.

import type { SectionKey } from "../model/sections";

export const sectionLabels: Readonly<Record<SectionKey, string>> = {
  manuscript: "Manuscript",
  outline: "Outline",
  characters: "Characters",
  worldbuilding: "World Building",
  noteboard: "Note Board",
  settings: "Project Settings",
  trash: "Trash",
};

/** "3 matches", "1 match". */
export function counted(count: number, one: string, many: string): string {
  return `${count.toLocaleString("en-US")} ${count === 1 ? one : many}`;
}

/** The right-hand line of a hit: section, kind and, past one, the number of matches. */
export function kindLine(hit: { section: SectionKey; kind: string; count: number }): string {
  const count = hit.count > 1 ? ` · ${counted(hit.count, "match", "matches")}` : "";
  return `${sectionLabels[hit.section]} · ${hit.kind}${count}`;
}

/** Said only when the book holds more hits than the panel shows. */
export function countsLine(found: { matches: number; records: number }, shown: number): string | null {
  if (found.records <= shown) return null;
  return `${counted(found.matches, "match", "matches")} in ${counted(found.records, "place", "places")}; the first ${shown} are shown.`;
}
