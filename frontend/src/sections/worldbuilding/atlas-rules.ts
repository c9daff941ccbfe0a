// The atlas view's rules apart from its components: changes to the atlas,
// which markers the filter lists, and the texts the view shows.

import type { Atlas, AtlasMap, MapPin, MapRegion } from "../../model/atlas";
import { codexDisplayTitle, type CodexListing } from "../../model/codex-entry";
import { trimSpace } from "../../model/document";
import { saveStatusText, type SaveState } from "../../shared/autosave";

export type Tool = "pan" | "pin" | "region";
export type MarkerKind = "pin" | "region";

export interface MarkerRef {
  kind: MarkerKind;
  id: string;
}

/** The map whose id is chosen, else the first, else none. */
export function currentMap(atlas: Atlas, id: string | null): AtlasMap | undefined {
  return atlas.maps.find((map) => map.id === id) ?? atlas.maps[0];
}

export function changePin(map: AtlasMap, id: string, change: Partial<MapPin>): AtlasMap {
  return { ...map, pins: map.pins.map((pin) => (pin.id === id ? { ...pin, ...change } : pin)) };
}

export function changeRegion(map: AtlasMap, id: string, change: Partial<MapRegion>): AtlasMap {
  return { ...map, regions: map.regions.map((region) => (region.id === id ? { ...region, ...change } : region)) };
}

export function removeMarker(map: AtlasMap, { kind, id }: MarkerRef): AtlasMap {
  return kind === "pin"
    ? { ...map, pins: map.pins.filter((pin) => pin.id !== id) }
    : { ...map, regions: map.regions.filter((region) => region.id !== id) };
}

/** What the filter hides: all pins, all territories, or single markers by id. */
export interface MarkerFilter {
  pinsShown: boolean;
  regionsShown: boolean;
  hidden: ReadonlySet<string>;
}

export const SHOW_ALL: MarkerFilter = { pinsShown: true, regionsShown: true, hidden: new Set() };

export function isShown(filter: MarkerFilter, { kind, id }: MarkerRef): boolean {
  return (kind === "pin" ? filter.pinsShown : filter.regionsShown) && !filter.hidden.has(id);
}

function matches(text: string, search: string): boolean {
  return text.toLowerCase().includes(search);
}

/** Pins whose label or type holds the trimmed search text, whatever its case. */
export function matchingPins(pins: readonly MapPin[], search: string): MapPin[] {
  const wanted = trimSpace(search).toLowerCase();
  return pins.filter((pin) => matches(pin.label, wanted) || matches(pin.type, wanted));
}

/** Territories whose label holds the trimmed search text, whatever its case. */
export function matchingRegions(regions: readonly MapRegion[], search: string): MapRegion[] {
  const wanted = trimSpace(search).toLowerCase();
  return regions.filter((region) => matches(region.label, wanted));
}

export function pinRowText(pin: MapPin): string {
  return trimSpace(pin.label) || `(unlabeled ${pin.type})`;
}

export function regionRowText(region: MapRegion): string {
  return trimSpace(region.label) || "(unlabeled territory)";
}

/** The line of the tracing bar. */
export function draftText(points: number): string {
  const counted = `${points} point${points === 1 ? "" : "s"} — click the map to trace a border`;
  return points >= 3 ? `${counted}, then Finish` : counted;
}

/** The atlas's own words for its save state: a failure is told without its message. */
export function atlasSaveText(state: SaveState): string {
  return state.status === "error" ? "Save failed" : saveStatusText(state);
}

export interface LinkChoice {
  value: string;
  text: string;
}

/** The link chooser: none, every entry, and the marker's own link when it names no listed entry. */
export function linkChoices(entries: readonly CodexListing[], entryId: string): LinkChoice[] {
  const choices = [
    { value: "", text: "(link an entry)" },
    ...entries.map((entry) => ({ value: entry.filename, text: codexDisplayTitle(entry) })),
  ];
  if (entryId !== "" && !entries.some((entry) => entry.filename === entryId)) {
    choices.push({ value: entryId, text: "(missing entry)" });
  }
  return choices;
}

export function mapListName(map: AtlasMap): string {
  return trimSpace(map.name) || "Untitled map";
}
