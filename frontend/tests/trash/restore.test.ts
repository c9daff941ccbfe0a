import { describe, expect, it } from "vitest";
import type { ManuscriptPart } from "../../src/bridge/records";
import { parseAtlas, serializeAtlas, type Atlas } from "../../src/model/atlas";
import { parseCharacter, serializeCharacter, emptyCharacter } from "../../src/model/character";
import { parseNoteBoard, serializeNoteBoard, type NoteBoard } from "../../src/model/note-board";
import { defaultOutline, parseOutlines, serializeOutlines, storyPoint } from "../../src/model/outline";
import type { ItemKind } from "../../src/model/kinds";
import { restoreIntoBoard, type RestoreApi } from "../../src/sections/trash/restore";

// An in-memory book behind the backend calls that restore uses.
function fakeBook(files: Record<string, string>, parts: ManuscriptPart[] = []) {
  const book = { files: { ...files }, parts: [...parts], writes: [] as string[] };
  const read = (name: string) => {
    const text = book.files[name];
    return text === undefined ? Promise.reject(new Error(`no ${name}`)) : Promise.resolve(text);
  };
  const write = (name: string, text: string) => {
    book.files[name] = text;
    book.writes.push(name);
    return Promise.resolve(null);
  };
  const api: RestoreApi = {
    ReadOutline: () => read("outline.json"),
    WriteOutline: (_, text) => write("outline.json", text),
    ReadNoteBoard: () => read("noteboard.json"),
    WriteNoteBoard: (_, text) => write("noteboard.json", text),
    ReadAtlas: () => read("atlas.json"),
    WriteAtlas: (_, text) => write("atlas.json", text),
    ReadCharacter: (_, name) => read(`characters/${name}`),
    WriteCharacter: (_, name, text) => write(`characters/${name}`, text),
    ListParts: () => Promise.resolve(book.parts),
    SetParts: (_, next) => {
      book.parts = next;
      book.writes.push("parts");
      return Promise.resolve(null);
    },
  };
  return { book, api };
}

const payload = (parent: string, index: number, item: unknown) => JSON.stringify({ parent, index, item });

const outlines = serializeOutlines([
  { ...defaultOutline(), nodes: [storyPoint("p1"), storyPoint("p2")] },
  { id: "o2", name: "Second", nodes: [storyPoint("q1")], groups: [] },
]);
const board: NoteBoard = {
  defaultColor: "#bfbfbf",
  notes: [
    { id: "a", x: 0, y: 0, w: 200, h: 160, color: "#bfbfbf", text: "A" },
    { id: "b", x: 300, y: 0, w: 200, h: 160, color: "#bfbfbf", text: "B" },
  ],
  threads: [],
};
const atlas: Atlas = {
  maps: [
    {
      id: "m1",
      name: "North",
      mapImage: "",
      pins: [{ id: "p1", x: 0.1, y: 0.1, type: "city", label: "Oak", entryId: "" }],
      regions: [],
    },
  ],
};
const sheet = serializeCharacter({ ...emptyCharacter(), attrs: [{ id: "x", label: "Age", type: "text", value: "9", min: 1, max: 10 }] });
const files = {
  "outline.json": outlines,
  "noteboard.json": serializeNoteBoard(board),
  "atlas.json": serializeAtlas(atlas),
  "characters/character-01.json": sheet,
};

describe("restoreIntoBoard", () => {
  const pin = { id: "p9", x: 0.5, y: 0.5, type: "town", label: "Ash", entryId: "" };
  const cases: { name: string; kind: ItemKind; content: string; check: (book: ReturnType<typeof fakeBook>["book"]) => void }[] = [
    {
      name: "a story point into its outline at its index",
      kind: "outline-node",
      content: payload("o2", 0, { id: "n", kind: "point", title: "Back" }),
      check: (book) => expect(parseOutlines(book.files["outline.json"] ?? "")[1]?.nodes.map((n) => n.id)).toEqual(["n", "q1"]),
    },
    {
      name: "a story point whose outline is gone into the first outline, clamped",
      kind: "outline-node",
      content: payload("gone", 50, { id: "n", kind: "point" }),
      check: (book) => expect(parseOutlines(book.files["outline.json"] ?? "")[0]?.nodes.map((n) => n.id)).toEqual(["p1", "p2", "n"]),
    },
    {
      name: "a plot arc",
      kind: "outline-group",
      content: payload("outline-1", 0, { id: "g", label: "Arc", members: ["p1"] }),
      check: (book) => expect(parseOutlines(book.files["outline.json"] ?? "")[0]?.groups.map((g) => g.id)).toEqual(["g"]),
    },
    {
      name: "a whole outline",
      kind: "outline",
      content: payload("", 1, { id: "o3", name: "Third", nodes: [], groups: [] }),
      check: (book) => expect(parseOutlines(book.files["outline.json"] ?? "").map((o) => o.name)).toEqual(["Main Plot", "Third", "Second"]),
    },
    {
      name: "a note with a thread whose notes are there",
      kind: "note",
      content: payload("", 1, {
        note: { id: "c", x: 5, y: 5, w: 200, h: 160, color: "#71a668", text: "C" },
        threads: [{ id: "t1", from: "c", to: "a" }, { id: "t2", from: "c", to: "gone" }],
      }),
      check: (book) => {
        const read = parseNoteBoard(book.files["noteboard.json"] ?? "");
        expect(read.notes.map((n) => n.id)).toEqual(["a", "c", "b"]);
        expect(read.threads).toEqual([{ id: "t1", from: "c", to: "a" }]);
      },
    },
    {
      name: "a thread",
      kind: "thread",
      content: payload("", 0, { id: "t", from: "b", to: "a" }),
      check: (book) => expect(parseNoteBoard(book.files["noteboard.json"] ?? "").threads).toEqual([{ id: "t", from: "b", to: "a" }]),
    },
    {
      name: "a map",
      kind: "map",
      content: payload("", 0, { id: "m0", name: "South", mapImage: "", pins: [], regions: [] }),
      check: (book) => expect(parseAtlas(book.files["atlas.json"] ?? "").maps.map((m) => m.id)).toEqual(["m0", "m1"]),
    },
    {
      name: "a pin past the end of a map holding fewer pins appended",
      kind: "pin",
      content: payload("m1", 7, pin),
      check: (book) => expect(parseAtlas(book.files["atlas.json"] ?? "").maps[0]?.pins.map((p) => p.id)).toEqual(["p1", "p9"]),
    },
    {
      name: "a territory",
      kind: "region",
      content: payload("m1", 0, { id: "r", points: [], label: "Vale", color: "#b37b22", entryId: "" }),
      check: (book) => expect(parseAtlas(book.files["atlas.json"] ?? "").maps[0]?.regions.map((r) => r.label)).toEqual(["Vale"]),
    },
    {
      name: "an attribute",
      kind: "char-attr",
      content: payload("character-01.json", 0, { id: "y", label: "Eyes", type: "text", value: "grey" }),
      check: (book) =>
        expect(parseCharacter(book.files["characters/character-01.json"] ?? "").attrs.map((a) => a.id)).toEqual(["y", "x"]),
    },
    {
      name: "an arc beat",
      kind: "char-arc",
      content: payload("character-01.json", 3, { id: "beat", text: "Turns", outlineId: "" }),
      check: (book) => expect(parseCharacter(book.files["characters/character-01.json"] ?? "").arc.map((b) => b.text)).toEqual(["Turns"]),
    },
    {
      name: "a part divider at its old place, clamped",
      kind: "part",
      content: payload("", 9, { id: "p", label: "Part Two", before: "chapter-03.md" }),
      check: (book) => expect(book.parts.map((p) => p.id)).toEqual(["first", "p"]),
    },
  ];

  it.each(cases)("$kind: $name", async ({ kind, content, check }) => {
    const { book, api } = fakeBook(files, [{ id: "first", label: "Part One", before: "chapter-01.md" }]);
    await restoreIntoBoard(api, "/book", kind, content);
    check(book);
  });

  // A stored id that an item of the board holds by now is renewed, and so
  // are the taken ids stored inside the item; the board's own items keep theirs.
  const takenCases: typeof cases = [
    {
      name: "a story point and its arm",
      kind: "outline-node",
      content: payload("o2", 0, { id: "p1", kind: "scene", file: "s.md", arms: [{ id: "a1", file: "t.md" }] }),
      check: (book) => {
        const read = parseOutlines(book.files["outline.json"] ?? "");
        expect(read[0]?.nodes.map((n) => n.id)).toEqual(["p1", "p2"]);
        expect(read[1]?.nodes.map((n) => n.id)).toEqual(["fresh-1", "q1"]);
      },
    },
    {
      name: "a whole outline with its cards and an arc over them",
      kind: "outline",
      content: payload("", 9, { id: "o2", name: "Copy", nodes: [{ id: "q1" }, { id: "new" }], groups: [{ id: "g", members: ["q1", "new"] }] }),
      check: (book) => {
        const copy = parseOutlines(book.files["outline.json"] ?? "")[2];
        expect(copy?.id).toBe("fresh-2");
        expect(copy?.nodes.map((n) => n.id)).toEqual(["fresh-1", "new"]);
        expect(copy?.groups).toEqual([expect.objectContaining({ id: "g", members: ["fresh-1", "new"] })]);
      },
    },
    {
      name: "a note and its thread, which follows it to its new id",
      kind: "note",
      content: payload("", 0, { note: { id: "a", text: "A again" }, threads: [{ id: "t1", from: "a", to: "b" }] }),
      check: (book) => {
        const read = parseNoteBoard(book.files["noteboard.json"] ?? "");
        expect(read.notes.map((n) => [n.id, n.text])).toEqual([["fresh-1", "A again"], ["a", "A"], ["b", "B"]]);
        expect(read.threads).toEqual([
          { id: "t1", from: "a", to: "b" },
          { id: "fresh-2", from: "fresh-1", to: "b" },
        ]);
      },
    },
    {
      name: "a map and its pin",
      kind: "map",
      content: payload("", 1, { id: "m1", name: "Copy", pins: [{ id: "p1", label: "Elm" }] }),
      check: (book) => {
        const maps = parseAtlas(book.files["atlas.json"] ?? "").maps;
        expect(maps.map((m) => [m.id, m.pins.map((p) => p.id)])).toEqual([["m1", ["p1"]], ["fresh-2", ["fresh-1"]]]);
      },
    },
    {
      name: "a pin",
      kind: "pin",
      content: payload("m1", 1, { ...pin, id: "p1" }),
      check: (book) => expect(parseAtlas(book.files["atlas.json"] ?? "").maps[0]?.pins.map((p) => p.id)).toEqual(["p1", "fresh-1"]),
    },
    {
      name: "an attribute",
      kind: "char-attr",
      content: payload("character-01.json", 1, { id: "x", label: "Eyes" }),
      check: (book) =>
        expect(parseCharacter(book.files["characters/character-01.json"] ?? "").attrs.map((a) => a.id)).toEqual(["x", "fresh-1"]),
    },
    {
      name: "a part divider",
      kind: "part",
      content: payload("", 1, { id: "first", label: "Again" }),
      check: (book) => expect(book.parts.map((p) => p.id)).toEqual(["first", "fresh-1"]),
    },
  ];

  it.each(takenCases)("$kind whose id is taken: $name", async ({ kind, content, check }) => {
    const { book, api } = fakeBook(
      { ...files, "noteboard.json": serializeNoteBoard({ ...board, threads: [{ id: "t1", from: "a", to: "b" }] }) },
      [{ id: "first", label: "Part One", before: "chapter-01.md" }],
    );
    let made = 0;
    await restoreIntoBoard(api, "/book", kind, content, () => `fresh-${++made}`);
    check(book);
  });

  it.each([
    { kind: "pin", content: payload("gone", 0, pin), message: "The map this belonged to is gone." },
    { kind: "region", content: payload("gone", 0, { id: "r" }), message: "The map this belonged to is gone." },
    { kind: "char-attr", content: payload("character-09.json", 0, { id: "y" }), message: "The character sheet this belonged to is gone." },
    { kind: "char-arc", content: payload("character-09.json", 0, { id: "y" }), message: "The character sheet this belonged to is gone." },
    { kind: "thread", content: payload("", 0, { id: "t", from: "a", to: "gone" }), message: "One of the notes this thread connected is gone." },
    { kind: "note", content: "not json", message: "The stored item is damaged and cannot be put back." },
  ] as const)("$kind fails with $message and writes nothing", async ({ kind, content, message }) => {
    const { book, api } = fakeBook(files);
    await expect(restoreIntoBoard(api, "/book", kind, content)).rejects.toThrow(message);
    expect(book.writes).toEqual([]);
  });
});

describe("a board file read only in part is never written back", () => {
  const many = (count: number) => Array.from({ length: count }, (_, i) => ({ id: `i${i}` }));
  const over = 20_001;
  it.each([
    { kind: "note", file: "noteboard.json", text: { notes: many(over) }, content: payload("", 0, { note: { id: "n" }, threads: [] }) },
    { kind: "outline-node", file: "outline.json", text: { outlines: [{ id: "o", nodes: many(over) }] }, content: payload("o", 0, { id: "p" }) },
    { kind: "pin", file: "atlas.json", text: { maps: [{ id: "m", pins: many(over) }] }, content: payload("m", 0, { id: "p" }) },
    { kind: "char-attr", file: "characters/hero.json", text: { attrs: many(over) }, content: payload("hero.json", 0, { id: "a" }) },
  ] as const)("$kind", async ({ kind, file, text, content }) => {
    const { book, api } = fakeBook({ [file]: JSON.stringify({ version: 1, ...text }) });
    await expect(restoreIntoBoard(api, "/book", kind, content)).rejects.toThrow("opens read-only");
    expect(book.writes).toEqual([]);
  });
});
