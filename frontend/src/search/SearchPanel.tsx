import { memo, useCallback, useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Project } from "../bridge/records";
import type { SearchOptions, SearchTrail } from "../model/find";
import type { SectionKey } from "../model/sections";
import { holdFocus } from "../shared/hold-focus";
import { countsLine, kindLine } from "./hit-lines";
import { isBlankQuery, rememberOptions, rememberedOptions } from "./query";
import { ReplacePane } from "./ReplacePane";
import { useBookSearch, type Found, type PanelHit } from "./use-book-search";
import "./search.css";

export interface SearchPanelProps {
  project: Project;
  onClose: () => void;
  /** The trail lets the section land on the match and go on to the next hit. */
  onJump: (section: SectionKey, focusTarget: string, trail: SearchTrail) => void;
  /** Files changed behind the views (a replace or its undo): the views read them again. */
  onFilesChanged: () => void;
}

const switches: readonly { key: keyof SearchOptions; label: string }[] = [
  { key: "matchCase", label: "Match case" },
  { key: "wholeWord", label: "Whole word" },
  { key: "matchAccents", label: "Match accents" },
];

function trailOf(found: Found, at: number): SearchTrail {
  const hits = found.hits.map(({ section, focusTarget, field }) => ({ section, focusTarget, field }));
  return { find: { query: found.query, options: found.options }, hits, at };
}

// The book's index lives in the backend: the panel asks it once as it opens
// and again on every change of the query or the options.
export function SearchPanel({ project, onClose, onJump, onFilesChanged }: SearchPanelProps) {
  const [query, setQuery] = useState("");
  const [options, setOptions] = useState(rememberedOptions);
  const [selected, setSelected] = useState(0);
  const [replacing, setReplacing] = useState(false);
  const list = useRef<HTMLUListElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  // Taken while the panel first renders, before the query field takes the focus.
  const [returnTo] = useState(() => document.activeElement);
  const search = useBookSearch(project.path, query, options);
  const { found } = search;
  const hits = found?.hits ?? [];

  useEffect(() => holdFocus(panel.current, field.current, returnTo), [returnTo]);

  useEffect(() => setSelected(0), [found]);

  useEffect(() => {
    const row = list.current?.children[selected];
    if (row instanceof HTMLElement) row.scrollIntoView({ block: "nearest" });
  }, [selected, hits]);

  const openHit = (at: number) => {
    const hit = hits[at];
    if (hit && found) onJump(hit.section, hit.focusTarget, trailOf(found, at));
  };
  // Kept the same from render to render, so that typing or moving the
  // selection draws again only the rows that changed.
  const latestOpen = useRef(openHit);
  latestOpen.current = openHit;
  const openAt = useCallback((at: number) => latestOpen.current(at), []);

  const setSwitch = (key: keyof SearchOptions, on: boolean) => {
    const next = { ...options, [key]: on };
    rememberOptions(next);
    setOptions(next);
  };

  function onKeyDown(event: KeyboardEvent) {
    if (event.key === "Escape") onClose();
    else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "h") setReplacing((shown) => !shown);
    // The replace pane's fields and boxes keep their own keys.
    else if (event.target instanceof Element && event.target.closest(".replace-pane")) return;
    else if (event.key === "ArrowDown") setSelected((at) => Math.max(0, Math.min(hits.length - 1, at + 1)));
    else if (event.key === "ArrowUp") setSelected((at) => Math.max(0, at - 1));
    else if (event.key === "Enter") openHit(selected);
    else return;
    event.preventDefault();
    event.stopPropagation();
  }

  function results() {
    if (!search.indexed) return <p className="search-hint">Reading the project…</p>;
    if (isBlankQuery(query)) {
      return <p className="search-hint">Chapters, outline notes, characters, the codex, maps and sticky notes.</p>;
    }
    if (!found) return null;
    if (hits.length === 0) return <p className="search-hint">No matches.</p>;
    const counts = countsLine(found, hits.length);
    return (
      <>
        {counts && <p className="search-counts">{counts}</p>}
        <ul className="search-hits" ref={list} role="listbox" aria-label="Search results">
          {hits.map((hit, index) => (
            <HitRow
              // Two arcs without members share an identity; the place tells them apart.
              key={`${index}:${hit.id}`}
              hit={hit}
              index={index}
              selected={index === selected}
              onPoint={setSelected}
              onOpen={openAt}
            />
          ))}
        </ul>
      </>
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
        <div className="search-options">
          {switches.map(({ key, label }) => (
            <label key={key} className="search-switch">
              <input type="checkbox" checked={options[key]} onChange={(event) => setSwitch(key, event.target.checked)} />
              {label}
            </label>
          ))}
          <button
            type="button"
            className={`search-replace-toggle${replacing ? " on" : ""}`}
            aria-pressed={replacing}
            title="Replace (Ctrl+H)"
            onClick={() => setReplacing((shown) => !shown)}
          >
            Replace
          </button>
        </div>
        {replacing && (
          <ReplacePane
            path={project.path}
            find={{ query, options }}
            onReplaced={() => {
              onFilesChanged();
              search.again();
            }}
          />
        )}
        <div className="search-results">{results()}</div>
      </div>
    </div>
  );
}

interface HitRowProps {
  hit: PanelHit;
  index: number;
  selected: boolean;
  onPoint: (index: number) => void;
  onOpen: (index: number) => void;
}

const HitRow = memo(function HitRow({ hit, index, selected, onPoint, onOpen }: HitRowProps) {
  return (
    <li
      role="option"
      aria-selected={selected}
      className={`search-hit${selected ? " selected" : ""}`}
      onMouseMove={() => !selected && onPoint(index)}
      onClick={() => onOpen(index)}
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
  );
});
