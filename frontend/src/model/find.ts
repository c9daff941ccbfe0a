// What a search asks for, and the trail a jump from its results leaves: the
// editor lands on the match with it, and F3 goes on to the next hit.

import type { SectionKey } from "./sections";

export interface SearchOptions {
  matchCase: boolean;
  wholeWord: boolean;
  /** Off: "cafe" finds "café" and the other way round. */
  matchAccents: boolean;
}

export const defaultSearchOptions: SearchOptions = { matchCase: false, wholeWord: false, matchAccents: false };

export interface FindRequest {
  query: string;
  options: SearchOptions;
}

/** Where one hit of a search sends the writer; `field` is the record field holding its first match. */
export interface HitPlace {
  section: SectionKey;
  focusTarget: string;
  field: string;
}

/** The search a jump came from: its hits in order and the one opened. */
export interface SearchTrail {
  find: FindRequest;
  hits: readonly HitPlace[];
  at: number;
}
