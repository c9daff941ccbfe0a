// The panels over the atlas's map: the selected marker's, and the filter.
// Presses inside them stay theirs (they sit beside the viewport, not in it).

import type { ReactNode } from "react";
import {
  pinGlyphs,
  pinKinds,
  pinMenuText,
  territoryColors,
  type MapPin,
  type MapRegion,
  type PinKind,
} from "../../model/atlas";
import type { CodexListing } from "../../model/codex-entry";
import { blurOnEnter } from "../../shared/blur-on-enter";
import {
  linkChoices,
  matchingPins,
  matchingRegions,
  pinRowText,
  regionRowText,
  type MarkerFilter,
} from "./atlas-rules";

interface MarkerPanelProps {
  heading: string;
  label: string;
  entryId: string;
  entries: readonly CodexListing[];
  onChange: (change: { label?: string; entryId?: string }) => void;
  onOpenEntry: (filename: string) => void;
  onDelete: () => void;
  onDone: () => void;
  children: ReactNode;
}

function MarkerPanel(props: MarkerPanelProps) {
  const { heading, label, entryId, entries, onChange, onOpenEntry, onDelete, onDone, children } = props;
  const linked = entries.some((entry) => entry.filename === entryId);
  return (
    <div className="atlas-panel atlas-marker-panel" role="dialog" aria-label={heading}>
      <h3>{heading}</h3>
      <input
        value={label}
        placeholder="Label"
        spellCheck
        onChange={(event) => onChange({ label: event.target.value })}
        onKeyDown={blurOnEnter}
      />
      {children}
      <select
        aria-label="Linked entry"
        value={entryId}
        onChange={(event) => onChange({ entryId: event.target.value })}
      >
        {linkChoices(entries, entryId).map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.text}
          </option>
        ))}
      </select>
      <div className="atlas-panel-buttons">
        {linked && (
          <button type="button" onClick={() => onOpenEntry(entryId)}>
            Open entry →
          </button>
        )}
        <button type="button" className="danger" onClick={onDelete}>
          Delete
        </button>
        <button type="button" onClick={onDone}>
          Done
        </button>
      </div>
    </div>
  );
}

type PanelActions = Pick<MarkerPanelProps, "entries" | "onOpenEntry" | "onDelete" | "onDone">;

export function PinPanel({ pin, onChange, ...actions }: PanelActions & { pin: MapPin; onChange: (change: Partial<MapPin>) => void }) {
  return (
    <MarkerPanel heading="Pin" label={pin.label} entryId={pin.entryId} onChange={onChange} {...actions}>
      <select
        aria-label="Pin type"
        value={pin.type}
        onChange={(event) => {
          const type = pinKinds.find((kind) => kind === event.target.value);
          if (type) onChange({ type });
        }}
      >
        {pinKinds.map((kind: PinKind) => (
          <option key={kind} value={kind}>
            {pinMenuText(kind)}
          </option>
        ))}
      </select>
    </MarkerPanel>
  );
}

export function RegionPanel({
  region,
  onChange,
  ...actions
}: PanelActions & { region: MapRegion; onChange: (change: Partial<MapRegion>) => void }) {
  return (
    <MarkerPanel heading="Territory" label={region.label} entryId={region.entryId} onChange={onChange} {...actions}>
      <div className="atlas-swatches">
        {territoryColors.map((color) => (
          <button
            key={color}
            type="button"
            className={`atlas-swatch${color === region.color ? " current" : ""}`}
            title="Outline color"
            aria-label={`Outline color ${color}`}
            aria-pressed={color === region.color}
            style={{ background: color }}
            onClick={() => onChange({ color })}
          />
        ))}
      </div>
    </MarkerPanel>
  );
}

interface FilterPanelProps {
  pins: readonly MapPin[];
  regions: readonly MapRegion[];
  filter: MarkerFilter;
  search: string;
  onSearch: (search: string) => void;
  onFilter: (filter: MarkerFilter) => void;
}

export function FilterPanel({ pins, regions, filter, search, onSearch, onFilter }: FilterPanelProps) {
  const toggleHidden = (id: string) => {
    const hidden = new Set(filter.hidden);
    if (!hidden.delete(id)) hidden.add(id);
    onFilter({ ...filter, hidden });
  };
  return (
    <div className="atlas-panel atlas-filter" role="dialog" aria-label="Filter markers">
      <input value={search} placeholder="Search markers…" onChange={(event) => onSearch(event.target.value)} onKeyDown={blurOnEnter} />
      <FilterGroup
        heading={`Pins (${pins.length})`}
        shown={filter.pinsShown}
        onShown={(pinsShown) => onFilter({ ...filter, pinsShown })}
        hidden={filter.hidden}
        onToggle={toggleHidden}
        rows={matchingPins(pins, search).map((pin) => ({
          id: pin.id,
          mark: <span className="atlas-filter-glyph">{pinGlyphs[pin.type]}</span>,
          text: pinRowText(pin),
        }))}
      />
      <FilterGroup
        heading={`Territories (${regions.length})`}
        shown={filter.regionsShown}
        onShown={(regionsShown) => onFilter({ ...filter, regionsShown })}
        hidden={filter.hidden}
        onToggle={toggleHidden}
        rows={matchingRegions(regions, search).map((region) => ({
          id: region.id,
          mark: <span className="atlas-filter-swatch" style={{ background: region.color }} />,
          text: regionRowText(region),
        }))}
      />
    </div>
  );
}

interface FilterGroupProps {
  heading: string;
  shown: boolean;
  onShown: (shown: boolean) => void;
  hidden: ReadonlySet<string>;
  onToggle: (id: string) => void;
  rows: { id: string; mark: ReactNode; text: string }[];
}

function FilterGroup({ heading, shown, onShown, hidden, onToggle, rows }: FilterGroupProps) {
  return (
    <>
      <label className="atlas-filter-heading">
        <input type="checkbox" checked={shown} onChange={(event) => onShown(event.target.checked)} />
        {heading}
      </label>
      <ul className="atlas-filter-rows">
        {rows.map(({ id, mark, text }) => (
          <li key={id}>
            <label>
              <input type="checkbox" checked={shown && !hidden.has(id)} disabled={!shown} onChange={() => onToggle(id)} />
              {mark}
              {text}
            </label>
          </li>
        ))}
      </ul>
    </>
  );
}
