// The panel's searches: the book's index is brought up to date once as the
// panel opens, then every change of the query or the options asks the
// backend again. Only the newest answer is shown; a blank query asks nothing.

import { useEffect, useState } from "react";
import { api } from "../bridge";
import type { SearchOptions } from "../model/find";
import type { SearchHit } from "../bridge/records";
import { sectionKeys, type SectionKey } from "../model/sections";
import { useLoad } from "../shared/load";
import { wellFormed } from "../bridge/transport";
import { isBlankQuery } from "./query";

/** A hit whose section the shell knows. */
export type PanelHit = Omit<SearchHit, "section"> & { section: SectionKey };

const isSectionKey = (section: string): section is SectionKey => (sectionKeys as readonly string[]).includes(section);

function panelHits(hits: readonly SearchHit[]): PanelHit[] {
  return hits.flatMap(({ section, ...hit }) => (isSectionKey(section) ? [{ ...hit, section }] : []));
}

export interface Found {
  /** What was asked, exactly as sent. */
  query: string;
  options: SearchOptions;
  hits: PanelHit[];
  /** Every record with a match and every match, shown or not. */
  records: number;
  matches: number;
}

export interface BookSearch {
  /** False while the index is being read. */
  indexed: boolean;
  /** The newest answer for a query that is not blank; kept while the next one runs. */
  found: Found | null;
  /** Asks again, after the files changed. */
  again(): void;
}

export function useBookSearch(path: string, query: string, options: SearchOptions): BookSearch {
  const [indexed, setIndexed] = useState(false);
  useEffect(() => {
    let open = true;
    // A failed index still lets the panel search: the search builds what it can.
    const done = () => open && setIndexed(true);
    api.IndexBook(path).then(done, done);
    return () => {
      open = false;
    };
  }, [path]);

  const blank = isBlankQuery(query);
  const search = useLoad(async (): Promise<Found | null> => {
    if (!indexed || blank) return null;
    const sent = wellFormed(query);
    const answer = await api.SearchBook(path, sent, options);
    return { ...answer, hits: panelHits(answer.hits), query: sent, options };
  }, [path, indexed, blank ? "" : query, options]);

  const failed = search.error !== "" ? { query, options, hits: [], records: 0, matches: 0 } : null;
  return { indexed, found: blank ? null : (search.data ?? failed), again: search.reload };
}
