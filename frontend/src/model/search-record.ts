// A record of the search index: one findable item of the book, with the
// section and focus target a hit on it jumps to.

import { trimSpace } from "./document";
import type { SectionKey } from "./sections";

export interface SearchField {
  label: string;
  text: string;
}

export interface SearchRecord {
  section: SectionKey;
  focusTarget: string;
  kind: string;
  title: string;
  fields: SearchField[];
}

/** Fields whose text is blank are left out. */
export function searchFields(...pairs: [string, string][]): SearchField[] {
  return pairs.filter(([, text]) => trimSpace(text) !== "").map(([label, text]) => ({ label, text }));
}
