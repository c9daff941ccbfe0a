// The atlas, worldbuilding/atlas.json: maps, each an imported image with pins
// and traced territories whose positions are fractions of the image's size,
// so that they stay put at every zoom and image resolution.

import {
  BoardReader,
  isObject,
  optionalString,
  readBoardFile,
  readChoice,
  readHexColor,
  readNonEmptyString,
  readNumberWithin,
  readString,
  serializeBoard,
  type BoardRead,
  type JsonObject,
  type KeyOrder,
} from "./board-file";
import { insertAt, type TrashPayload } from "./trash-payload";

export const pinKinds = ["city", "town", "landmark", "battle"] as const;
export type PinKind = (typeof pinKinds)[number];

export const pinGlyphs: Readonly<Record<PinKind, string>> = {
  city: "⬤",
  town: "◍",
  landmark: "◆",
  battle: "⚔",
};

/** "⬤ City": the glyph and the type with a capital. */
export function pinMenuText(kind: PinKind): string {
  return `${pinGlyphs[kind]} ${kind.charAt(0).toUpperCase()}${kind.slice(1)}`;
}

/** In swatch order; the first is a new territory's colour and the fallback. */
export const territoryColors = ["#c97a6a", "#b37b22", "#6a8ec9", "#7faa6a", "#9b6ac9", "#c2c26a"] as const;
export const DEFAULT_TERRITORY_COLOR = territoryColors[0];

/** Fractions of the image's width and height from its top-left corner. */
export interface MapPoint {
  x: number;
  y: number;
}

export interface MapPin extends MapPoint {
  id: string;
  type: PinKind;
  label: string;
  /** A codex entry's file name, or "". */
  entryId: string;
}

export interface MapRegion {
  id: string;
  /** In tracing order; the outline closes from the last back to the first. */
  points: MapPoint[];
  label: string;
  color: string;
  entryId: string;
}

export interface AtlasMap {
  id: string;
  name: string;
  /** The image's file name in worldbuilding/maps, or "". */
  mapImage: string;
  pins: MapPin[];
  regions: MapRegion[];
}

export interface Atlas {
  maps: AtlasMap[];
}

const pointOrder: KeyOrder<MapPoint> = ["x", "y"];
const pinOrder: KeyOrder<MapPin> = ["id", "x", "y", "type", "label", "entryId"];
const regionOrder: KeyOrder<MapRegion> = ["id", ["points", pointOrder], "label", "color", "entryId"];
const mapOrder: KeyOrder<AtlasMap> = ["id", "name", "mapImage", ["pins", pinOrder], ["regions", regionOrder]];
const atlasOrder: KeyOrder<Atlas> = [["maps", mapOrder]];

function readPoint(from: JsonObject): MapPoint {
  return { x: readNumberWithin(from, "x", 0, 0, 1), y: readNumberWithin(from, "y", 0, 0, 1) };
}

function readPin(from: JsonObject): MapPin | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return {
    id,
    ...readPoint(from),
    type: readChoice(from, "type", pinKinds, "city"),
    label: readString(from, "label"),
    entryId: readString(from, "entryId"),
  };
}

function readRegion(from: JsonObject, reader: BoardReader): MapRegion | null {
  const id = optionalString(from, "id");
  if (id === undefined) return null;
  return {
    id,
    points: reader.objects(from, "points", readPoint),
    label: readString(from, "label"),
    color: readHexColor(from, "color", DEFAULT_TERRITORY_COLOR),
    entryId: readString(from, "entryId"),
  };
}

/** A map element read leniently; `index` (from 0) names a map that has no id or name. */
export function normalizeMap(element: unknown, index: number, reader = new BoardReader()): AtlasMap {
  const from: JsonObject = isObject(element) ? element : {};
  return {
    id: readNonEmptyString(from, "id", `map-${index + 1}`),
    name: readNonEmptyString(from, "name", `Map ${index + 1}`),
    mapImage: readString(from, "mapImage"),
    pins: reader.records(from, "pins", readPin),
    regions: reader.records(from, "regions", (region) => readRegion(region, reader)),
  };
}

const noMaps = (): Atlas => ({ maps: [] });

/** Never fails. Reads the `maps` form and the older single-map form. */
export function parseAtlasFile(text: string): BoardRead<Atlas> {
  return readBoardFile(text, noMaps, (from, reader) => {
    if (Array.isArray(from["maps"])) {
      return { maps: reader.list(from, "maps", (element, index) => reader.uniqueId("maps", normalizeMap(element, index, reader))) };
    }
    const singleMap =
      typeof from["mapImage"] === "string" || Array.isArray(from["pins"]) || Array.isArray(from["regions"]);
    if (!singleMap) return noMaps();
    const map = normalizeMap(from, 0, reader);
    const used = map.mapImage !== "" || map.pins.length > 0 || map.regions.length > 0;
    return { maps: used ? [map] : [] };
  });
}

export function parseAtlas(text: string): Atlas {
  return parseAtlasFile(text).board;
}

export function serializeAtlas(atlas: Atlas): string {
  return serializeBoard(atlas, atlasOrder);
}

/** Where a territory's label goes: the mean of its points, the image's middle without any. */
export function regionCentroid({ points }: { points: readonly MapPoint[] }): MapPoint {
  if (points.length === 0) return { x: 0.5, y: 0.5 };
  const sum = points.reduce((total, point) => ({ x: total.x + point.x, y: total.y + point.y }), { x: 0, y: 0 });
  return { x: sum.x / points.length, y: sum.y / points.length };
}

export type AtlasItemKind = "map" | "pin" | "region";

export type AtlasRestore = { ok: true; atlas: Atlas } | { ok: false; error: string };

/**
 * The atlas with a trashed map, pin or territory put back at its old place
 * (clamped to its list), as it was stored. A pin or territory needs its map.
 */
export function insertAtlasItem(atlas: Atlas, kind: AtlasItemKind, payload: TrashPayload): AtlasRestore {
  const { parent, index, item } = payload;
  if (kind === "map") return { ok: true, atlas: { maps: insertAt(atlas.maps, index, normalizeMap(item, index)) } };
  if (kind === "pin") {
    const pin = isObject(item) ? readPin(item) : null;
    return pin ? changeExistingMap(atlas, parent, (map) => ({ ...map, pins: insertAt(map.pins, index, pin) })) : notAMarker;
  }
  const region = isObject(item) ? readRegion(item, new BoardReader()) : null;
  return region ? changeExistingMap(atlas, parent, (map) => ({ ...map, regions: insertAt(map.regions, index, region) })) : notAMarker;
}

const notAMarker: AtlasRestore = { ok: false, error: "The trashed item is not a map marker." };

function changeExistingMap(atlas: Atlas, id: string, change: (map: AtlasMap) => AtlasMap): AtlasRestore {
  if (!atlas.maps.some((map) => map.id === id)) return { ok: false, error: "The map this belonged to is gone." };
  return { ok: true, atlas: changeMap(atlas, id, change) };
}

/** The atlas with the map of that id changed. */
export function changeMap(atlas: Atlas, id: string, change: (map: AtlasMap) => AtlasMap): Atlas {
  return { maps: atlas.maps.map((map) => (map.id === id ? change(map) : map)) };
}
