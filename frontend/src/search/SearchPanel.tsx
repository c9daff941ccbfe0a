import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { api } from "../bridge";
import type { Project } from "../bridge/records";
import type { SectionKey } from "../model/sections";
import { holdFocus } from "../shared/hold-focus";
import { buildSearchIndex } from "./build-index";
import type { SearchRecord } from "../model/search-record";
import { searchRecords, sectionLabels, type SearchHit } from "./matching";
import "./search.css";

export interface SearchPanelProps {
  project: Project;
  onClose: () => void;
  onJump: (section: SectionKey, focusTarget: string) => void;
}

function kindLine(hit: SearchHit): string {
  const count = hit.count > 1 ? ` · ${hit.count} matches` : "";
  return `${sectionLabels[hit.section]} · ${hit.kind}${count}`;
}

// Reads the whole project once as it opens; every keystroke then matches
// against that index alone. An index that arrives after the panel closed is
// dropped with it.
export function SearchPanel({ project, onClose, onJump }: SearchPanelProps) {
  const [records, setRecords] = useState<SearchRecord[] | null>(null);
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const list = useRef<HTMLUListElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  // Taken while the panel first renders, before the query field takes the focus.
  const [returnTo] = useState(() => document.activeElement);

  useEffect(() => holdFocus(panel.current, field.current, returnTo), [returnTo]);

  useEffect(() => {
    let open = true;
    buildSearchIndex(api, project).then(
      (built) => open && setRecords(built),
      () => open && setRecords([]),
    );
    return () => {
      open = false;
    };
  }, [project]);

  const hits = useMemo(() => (records ? searchRecords(records, query) : []), [records, query]);

  useEffect(() => {
    const row = list.current?.children[selected];
    if (row instanceof HTMLElement) row.scrollIntoView({ block: "nearest" });
  }, [selected, hits]);

  const openHit = (hit: SearchHit | undefined) => {
    if (hit) onJump(hit.section, hit.focusTarget);
  };

  function onKeyDown(event: KeyboardEvent) {
    switch (event.key) {
      case "ArrowDown":
        setSelected((at) => Math.max(0, Math.min(hits.length - 1, at + 1)));
        break;
      case "ArrowUp":
        setSelected((at) => Math.max(0, at - 1));
        break;
      case "Enter":
        openHit(hits[selected]);
        break;
      case "Escape":
        onClose();
        break;
      case "Tab":
        // The query field is the panel's only field: the focus stays there.
        field.current?.focus();
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  }

  function results() {
    if (records === null) return <p className="search-hint">Reading the project…</p>;
    if (query.trim() === "") {
      return <p className="search-hint">Chapters, outline notes, characters, the codex, maps and sticky notes.</p>;
    }
    if (hits.length === 0) return <p className="search-hint">No matches.</p>;
    return (
      <ul className="search-hits" ref={list} role="listbox" aria-label="Search results">
        {hits.map((hit, index) => (
          <li
            // Two arcs without members share an identity; the place tells them apart.
            key={`${index}:${hit.id}`}
            role="option"
            aria-selected={index === selected}
            className={`search-hit${index === selected ? " selected" : ""}`}
            onMouseMove={() => index !== selected && setSelected(index)}
            onClick={() => openHit(hit)}
          >
            <div className="search-hit-head">
              <span className="search-hit-title">{hit.title}</span>
              <span className="search-hit-kind">{kindLine(hit)}</span>
            </div>
            <div className="search-snippet">
              {hit.snippet.before}
              <mark>{hit.snippet.match}</mark>
              {hit.snippet.after}
            </div>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="search-backdrop" onMouseDown={onClose}>
      <div
        ref={panel}
        className="search-panel"
        role="dialog"
        aria-modal="true"
        aria-label="Search"
        tabIndex={-1}
        onMouseDown={(event) => event.stopPropagation()}
        onKeyDown={onKeyDown}
      >
        <input
          ref={field}
          className="search-query"
          autoFocus
          spellCheck={false}
          placeholder="Search this project…"
          aria-label="Search this project"
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setSelected(0);
          }}
        />
        <div className="search-results">{results()}</div>
      </div>
    </div>
  );
}
