import { describe, expect, it } from "vitest";
import type { AtlasMap, MapPin, MapRegion } from "../../src/model/atlas";
import {
  atlasSaveText,
  currentMap,
  draftText,
  isShown,
  linkChoices,
  mapListName,
  matchingPins,
  matchingRegions,
  pinRowText,
  regionRowText,
  removeMarker,
} from "../../src/sections/worldbuilding/atlas-rules";

const pin = (id: string, type: MapPin["type"], label: string): MapPin => ({ id, x: 0, y: 0, type, label, entryId: "" });
const region = (id: string, label: string): MapRegion => ({ id, points: [], label, color: "#c97a6a", entryId: "" });
const map = (id: string, name = ""): AtlasMap => ({ id, name, mapImage: "", pins: [], regions: [] });

describe("filter search", () => {
  const pins = [pin("a", "battle", "Redfield"), pin("b", "city", "Ember Hill"), pin("c", "battle", ""), pin("d", "town", "Battleford")];
  it.each([
    { search: "", ids: ["a", "b", "c", "d"] },
    { search: "  BAT ", ids: ["a", "c", "d"] },
    { search: "hill", ids: ["b"] },
    { search: "own", ids: ["d"] },
    { search: "zzz", ids: [] },
  ])("pins matching $search", ({ search, ids }) => {
    expect(matchingPins(pins, search).map((held) => held.id)).toEqual(ids);
  });

  it("territories match by label only", () => {
    const regions = [region("r1", "Vale of Ash"), region("r2", "")];
    expect(matchingRegions(regions, "vale").map((held) => held.id)).toEqual(["r1"]);
    expect(matchingRegions(regions, "territory")).toEqual([]);
  });
});

describe("shown markers", () => {
  const filter = { pinsShown: true, regionsShown: false, hidden: new Set(["p2"]) };
  it.each([
    { marker: { kind: "pin", id: "p1" }, shown: true },
    { marker: { kind: "pin", id: "p2" }, shown: false },
    { marker: { kind: "region", id: "r1" }, shown: false },
  ] as const)("$marker.kind $marker.id", ({ marker, shown }) => {
    expect(isShown(filter, marker)).toBe(shown);
  });
});

describe("texts", () => {
  it.each([
    [0, "0 points — click the map to trace a border"],
    [1, "1 point — click the map to trace a border"],
    [2, "2 points — click the map to trace a border"],
    [3, "3 points — click the map to trace a border, then Finish"],
  ])("draft of %i points", (points, text) => {
    expect(draftText(points)).toBe(text);
  });

  it.each([
    { status: "idle", text: "" },
    { status: "unsaved", text: "Saving…" },
    { status: "saved", text: "Saved" },
    { status: "error", text: "Save failed" },
  ] as const)("save state $status", ({ status, text }) => {
    expect(atlasSaveText({ status, error: "disk full" })).toBe(text);
  });

  it("rows and map names fall back when blank", () => {
    expect(pinRowText(pin("a", "landmark", "  "))).toBe("(unlabeled landmark)");
    expect(pinRowText(pin("a", "landmark", " Spire "))).toBe("Spire");
    expect(regionRowText(region("r", ""))).toBe("(unlabeled territory)");
    expect(mapListName(map("m", " \t"))).toBe("Untitled map");
  });
});

describe("link choices", () => {
  const entries = [
    { filename: "entry-01.json", title: " Cinderhold ", category: "" },
    { filename: "entry-02.json", title: "", category: "" },
  ];
  it.each([
    { entryId: "", extra: [] },
    { entryId: "entry-02.json", extra: [] },
    { entryId: "entry-09.json", extra: [{ value: "entry-09.json", text: "(missing entry)" }] },
  ])("linked to $entryId", ({ entryId, extra }) => {
    expect(linkChoices(entries, entryId)).toEqual([
      { value: "", text: "(link an entry)" },
      { value: "entry-01.json", text: "Cinderhold" },
      { value: "entry-02.json", text: "entry-02" },
      ...extra,
    ]);
  });
});

describe("current map", () => {
  const atlas = { maps: [map("a"), map("b")] };
  it.each([
    { id: "b", current: "b" },
    { id: "gone", current: "a" },
    { id: null, current: "a" },
  ])("chosen $id", ({ id, current }) => {
    expect(currentMap(atlas, id)?.id).toBe(current);
  });
  it("none without maps", () => expect(currentMap({ maps: [] }, "a")).toBeUndefined());
});

it("removes a marker by kind and id", () => {
  const held = { ...map("m"), pins: [pin("x", "city", ""), pin("y", "city", "")], regions: [region("x", "")] };
  expect(removeMarker(held, { kind: "pin", id: "x" }).pins.map((p) => p.id)).toEqual(["y"]);
  expect(removeMarker(held, { kind: "pin", id: "x" }).regions).toHaveLength(1);
  expect(removeMarker(held, { kind: "region", id: "x" }).regions).toEqual([]);
});
