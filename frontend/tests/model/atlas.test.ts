import { describe, expect, it } from "vitest";
import {
  insertAtlasItem,
  normalizeMap,
  parseAtlas,
  pinMenuText,
  pinKinds,
  regionCentroid,
  serializeAtlas,
  type Atlas,
  type AtlasMap,
} from "../../src/model/atlas";

// What the backend answers for a project without atlas.json.
const SEED = '{\n  "version": 1,\n  "mapImage": "",\n  "pins": [],\n  "regions": []\n}\n';

const emptyMap = (index: number): AtlasMap => ({
  id: `map-${index + 1}`,
  name: `Map ${index + 1}`,
  mapImage: "",
  pins: [],
  regions: [],
});

describe("parseAtlas", () => {
  it.each([
    { name: "the seed", text: SEED, maps: [] },
    { name: "not JSON", text: "{", maps: [] },
    { name: "an array", text: "[{}]", maps: [] },
    { name: "no known key", text: '{"version":1}', maps: [] },
    { name: "older form without image or markers", text: '{"mapImage":"","pins":[{"x":1}]}', maps: [] },
    { name: "maps form, empty", text: '{"maps":[]}', maps: [] },
  ])("is empty for $name", ({ text, maps }) => {
    expect(parseAtlas(text).maps).toEqual(maps);
  });

  it("reads the older single-map form as Map 1", () => {
    const text = JSON.stringify({
      version: 1,
      mapImage: "map-world.png",
      pins: [
        { id: "a", x: 0.25, y: 0.5, type: "town", label: "Ash", entryId: "entry-01.json" },
        { id: "b", x: 0.75, y: 0.5 },
      ],
    });
    expect(parseAtlas(text).maps).toEqual([
      {
        id: "map-1",
        name: "Map 1",
        mapImage: "map-world.png",
        pins: [
          { id: "a", x: 0.25, y: 0.5, type: "town", label: "Ash", entryId: "entry-01.json" },
          { id: "b", x: 0.75, y: 0.5, type: "city", label: "", entryId: "" },
        ],
        regions: [],
      },
    ]);
  });

  it("older form with only a territory counts", () => {
    expect(parseAtlas('{"regions":[{"id":"r"}]}').maps).toHaveLength(1);
  });

  it("names maps without id or name by their position", () => {
    const text = JSON.stringify({ maps: [{ id: "m", name: "North" }, 7, { mapImage: "x.png", id: "", name: 3 }] });
    expect(parseAtlas(text).maps).toEqual([
      { ...emptyMap(0), id: "m", name: "North" },
      emptyMap(1),
      { ...emptyMap(2), mapImage: "x.png" },
    ]);
  });
});

describe("normalizeMap markers", () => {
  const pins = (elements: unknown[]) => normalizeMap({ pins: elements }, 0).pins;
  const regions = (elements: unknown[]) => normalizeMap({ regions: elements }, 0).regions;

  it.each([
    { name: "out of range is pulled to the edges", pin: { id: "p", x: 1.7, y: -3 }, expected: { x: 1, y: 0 } },
    { name: "not finite numbers read as 0", pin: { id: "p", x: "0.5", y: null }, expected: { x: 0, y: 0 } },
    { name: "an unknown type reads as city", pin: { id: "p", type: "castle" }, expected: { type: "city" } },
    { name: "a known type is kept", pin: { id: "p", type: "battle" }, expected: { type: "battle" } },
    { name: "label and link", pin: { id: "p", label: "Ash", entryId: 4 }, expected: { label: "Ash", entryId: "" } },
  ])("pin: $name", ({ pin, expected }) => {
    expect(pins([pin])[0]).toMatchObject(expected);
  });

  it("drops pins and territories without a string id", () => {
    // An empty id is a string: the pin stays, with an id of its own.
    expect(pins([{ x: 0.5 }, { id: 3 }, "p", { id: "" }]).map((pin) => pin.id)).toEqual([expect.stringMatching(/.+/)]);
    expect(regions([{ points: [] }, null, { id: "r" }]).map((region) => region.id)).toEqual(["r"]);
  });

  it.each([
    {
      name: "defaults",
      region: { id: "r" },
      expected: { id: "r", points: [], label: "", color: "#c97a6a", entryId: "" },
    },
    {
      name: "a colour name reads as the default, points reduced and clamped",
      region: { id: "r", color: "teal", points: [{ x: 2, y: 0.5, z: 1 }, "bad", { y: 0.25 }], label: "Vale" },
      expected: { id: "r", points: [{ x: 1, y: 0.5 }, { x: 0, y: 0.25 }], label: "Vale", color: "#c97a6a", entryId: "" },
    },
  ])("territory: $name", ({ region, expected }) => {
    expect(regions([region])[0]).toEqual(expected);
  });
});

it("serializeAtlas writes the maps form with the keys in order", () => {
  const atlas: Atlas = {
    maps: [
      {
        regions: [{ entryId: "", color: "#b37b22", label: "Vale", points: [{ y: 0.2, x: 0.1 }], id: "r" }],
        pins: [{ entryId: "e.json", label: "Ash", type: "town", y: 1, x: 1, id: "p" }],
        mapImage: "map-w.png",
        name: "World",
        id: "m",
      },
    ],
  };
  const text = serializeAtlas(atlas);
  expect(text).toBe(
    `{
  "version": 1,
  "maps": [
    {
      "id": "m",
      "name": "World",
      "mapImage": "map-w.png",
      "pins": [
        {
          "id": "p",
          "x": 1,
          "y": 1,
          "type": "town",
          "label": "Ash",
          "entryId": "e.json"
        }
      ],
      "regions": [
        {
          "id": "r",
          "points": [
            {
              "x": 0.1,
              "y": 0.2
            }
          ],
          "label": "Vale",
          "color": "#b37b22",
          "entryId": ""
        }
      ]
    }
  ]
}
`,
  );
  expect(parseAtlas(text)).toEqual(atlas);
});

describe("regionCentroid", () => {
  it.each([
    { points: [], centre: { x: 0.5, y: 0.5 } },
    { points: [{ x: 0.2, y: 0.4 }], centre: { x: 0.2, y: 0.4 } },
    { points: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0.5, y: 0.9 }], centre: { x: 0.5, y: 0.3 } },
  ])("of $points.length points", ({ points, centre }) => {
    const { x, y } = regionCentroid({ points });
    expect(x).toBeCloseTo(centre.x);
    expect(y).toBeCloseTo(centre.y);
  });
});

it("pin menu texts", () => {
  expect(pinKinds.map(pinMenuText)).toEqual(["⬤ City", "◍ Town", "◆ Landmark", "⚔ Battle"]);
});

describe("insertAtlasItem", () => {
  const pin = (id: string) => ({ id, x: 0.5, y: 0.5, type: "city" as const, label: id, entryId: "" });
  const atlas: Atlas = {
    maps: [
      { ...emptyMap(0), id: "a", pins: [pin("p1"), pin("p2")] },
      { ...emptyMap(1), id: "b" },
    ],
  };
  const ids = (result: ReturnType<typeof insertAtlasItem>, at: (a: Atlas) => { id: string }[]) =>
    result.ok ? at(result.atlas).map((item) => item.id) : result.error;

  it.each([
    { name: "pin at its place", kind: "pin", index: 1, parent: "a", item: pin("x"), expected: ["p1", "x", "p2"] },
    { name: "pin beyond the end appends", kind: "pin", index: 9, parent: "a", item: pin("x"), expected: ["p1", "p2", "x"] },
  ] as const)("$name", ({ kind, index, parent, item, expected }) => {
    expect(ids(insertAtlasItem(atlas, kind, { parent, index, item }), (a) => a.maps[0]!.pins)).toEqual(expected);
  });

  it("territory into its map", () => {
    const region = { id: "r", points: [{ x: 0.1, y: 0.1 }], label: "", color: "#6a8ec9", entryId: "" };
    const result = insertAtlasItem(atlas, "region", { parent: "b", index: 0, item: region });
    expect(result.ok && result.atlas.maps[1]!.regions).toEqual([region]);
  });

  it("map at its place, read leniently", () => {
    const result = insertAtlasItem(atlas, "map", { parent: "", index: 1, item: { id: "m", name: "Isles", pins: "x" } });
    expect(ids(result, (a) => a.maps)).toEqual(["a", "m", "b"]);
    expect(result.ok && result.atlas.maps[1]!.pins).toEqual([]);
  });

  it.each([
    { kind: "pin", parent: "gone", item: pin("x"), error: "The map this belonged to is gone." },
    { kind: "region", parent: "a", item: "nonsense", error: "The trashed item is not a map marker." },
  ] as const)("fails: $error", ({ kind, parent, item, error }) => {
    expect(insertAtlasItem(atlas, kind, { parent, index: 0, item })).toEqual({ ok: false, error });
  });
});
