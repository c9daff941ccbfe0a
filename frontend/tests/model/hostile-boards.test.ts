// Board files that come from elsewhere: every board kind read through the
// one lenient reader, with input crafted to lose data or harm the page.
import { describe, expect, it } from "vitest";
import { parseAtlas, parseAtlasFile } from "../../src/model/atlas";
import type { BoardRead } from "../../src/model/board-file";
import { BOARD_ITEM_CAP } from "../../src/model/item-cap";
import { parseCharacter, parseCharacterFile } from "../../src/model/character";
import { parseCodexEntryFile } from "../../src/model/codex-entry";
import { parseNoteBoard, parseNoteBoardFile } from "../../src/model/note-board";
import { parseOutlines, parseOutlinesFile } from "../../src/model/outline";

const twice = <T extends object>(item: T, other: T) => [
  { id: "dup", ...item },
  { id: "dup", ...other },
];
const file = (record: object) => JSON.stringify({ version: 1, ...record });

describe("duplicate and empty ids are renewed, the first holder keeps its id", () => {
  const outline = (nodes: object[], groups: object[] = []) => ({ id: "o", name: "Plot", nodes, groups });
  it.each([
    {
      name: "notes",
      text: file({ notes: twice({ text: "first" }, { text: "second" }) }),
      ids: (text: string) => parseNoteBoard(text).notes.map((note) => note.id),
    },
    {
      name: "threads",
      text: file({ notes: [{ id: "a" }, { id: "b" }], threads: twice({ from: "a", to: "b" }, { from: "b", to: "a" }) }),
      ids: (text: string) => parseNoteBoard(text).threads.map((thread) => thread.id),
    },
    {
      name: "outlines",
      text: file({ outlines: twice({ name: "A" }, { name: "B" }) }),
      ids: (text: string) => parseOutlines(text).map((held) => held.id),
    },
    {
      name: "outline nodes, across outlines",
      text: file({ outlines: [outline([{ id: "dup" }]), { ...outline([{ id: "dup" }]), id: "p" }] }),
      ids: (text: string) => parseOutlines(text).flatMap((held) => held.nodes.map((node) => node.id)),
    },
    {
      name: "outline nodes, older form",
      text: file({ nodes: twice({ title: "A" }, { title: "B" }) }),
      ids: (text: string) => parseOutlines(text).flatMap((held) => held.nodes.map((node) => node.id)),
    },
    {
      name: "arms",
      text: file({ outlines: [outline([{ id: "n", arms: twice({ file: "a.md" }, { file: "b.md" }) }])] }),
      ids: (text: string) => parseOutlines(text)[0]!.nodes[0]!.arms.map((arm) => arm.id),
    },
    {
      name: "plot arcs",
      text: file({ outlines: [outline([{ id: "n" }], twice({ members: ["n"] }, { members: ["n"] }))] }),
      ids: (text: string) => parseOutlines(text)[0]!.groups.map((arc) => arc.id),
    },
    {
      name: "maps",
      text: file({ maps: twice({ name: "A" }, { name: "B" }) }),
      ids: (text: string) => parseAtlas(text).maps.map((map) => map.id),
    },
    {
      name: "pins, across maps",
      text: file({ maps: [{ id: "m", pins: [{ id: "dup" }] }, { id: "n", pins: [{ id: "dup" }] }] }),
      ids: (text: string) => parseAtlas(text).maps.flatMap((map) => map.pins.map((pin) => pin.id)),
    },
    {
      name: "regions",
      text: file({ maps: [{ id: "m", regions: twice({ label: "A" }, { label: "B" }) }] }),
      ids: (text: string) => parseAtlas(text).maps[0]!.regions.map((region) => region.id),
    },
    {
      name: "attributes",
      text: file({ attrs: twice({ label: "A" }, { label: "B" }) }),
      ids: (text: string) => parseCharacter(text).attrs.map((attr) => attr.id),
    },
    {
      name: "arc beats",
      text: file({ arc: twice({ text: "A" }, { text: "B" }) }),
      ids: (text: string) => parseCharacter(text).arc.map((beat) => beat.id),
    },
  ])("$name", ({ text, ids }) => {
    const read = ids(text);
    expect(read).toHaveLength(2);
    expect(read[0]).toBe("dup");
    expect(read[1]).not.toBe("dup");
    expect(read[1]).not.toBe("");
  });

  it("keeps the order and content of both holders, and references stay with the first", () => {
    const board = parseNoteBoard(
      file({
        notes: [...twice({ text: "first" }, { text: "second" }), { id: "other" }],
        threads: [{ id: "t", from: "dup", to: "other" }],
      }),
    );
    expect(board.notes.map((note) => note.text)).toEqual(["first", "second", ""]);
    expect(board.threads).toEqual([{ id: "t", from: "dup", to: "other" }]);
  });

  it.each([
    { name: "notes", ids: () => parseNoteBoard(file({ notes: [{ id: "" }, { id: "" }] })).notes.map((note) => note.id) },
    { name: "beats", ids: () => parseCharacter(file({ arc: [{ id: "" }] })).arc.map((beat) => beat.id) },
  ])("an empty id of $name gets one", ({ ids }) => {
    const read = ids();
    expect(read.every((id) => id !== "")).toBe(true);
    expect(new Set(read).size).toBe(read.length);
  });

  it("leaves the same id in lists of different kinds alone", () => {
    const board = parseNoteBoard(file({ notes: [{ id: "x" }, { id: "y" }], threads: [{ id: "x", from: "x", to: "y" }] }));
    expect([board.notes[0]?.id, board.threads[0]?.id]).toEqual(["x", "x"]);
  });
});

describe("sizes and positions are pulled onto the board", () => {
  const read = (fields: object) => parseNoteBoard(file({ notes: [{ id: "n", ...fields }] })).notes[0];
  it.each([
    { name: "a huge note", fields: { x: 0, y: 0, w: 1e308, h: 1e308 }, expected: { x: 0, y: 0, w: 5000, h: 3500 } },
    { name: "a note far off", fields: { x: 1e308, y: -1e308, w: 200, h: 160 }, expected: { x: 4800, y: 0, w: 200, h: 160 } },
    { name: "a note past the corner", fields: { x: 4900, y: 3400, w: 300, h: 200 }, expected: { x: 4700, y: 3300, w: 300, h: 200 } },
    { name: "a tiny note", fields: { x: 10.5, y: 20, w: 1, h: -5 }, expected: { x: 10.5, y: 20, w: 120, h: 90 } },
  ])("$name", ({ fields, expected }) => {
    expect(read(fields)).toMatchObject(expected);
  });

  it("keeps map points on the image", () => {
    const map = parseAtlas(file({ maps: [{ id: "m", regions: [{ id: "r", points: [{ x: 1e308, y: -1e308 }] }] }] })).maps[0];
    expect(map?.regions[0]?.points).toEqual([{ x: 1, y: 0 }]);
  });
});

describe("a territory colour is taken only as #rrggbb", () => {
  const color = (value: unknown) =>
    parseAtlas(file({ maps: [{ id: "m", regions: [{ id: "r", color: value }] }] })).maps[0]?.regions[0]?.color;
  it.each([
    { value: "#6a8ec9", expected: "#6a8ec9" },
    { value: "#ABCDEF", expected: "#ABCDEF" },
    { value: "url(http://127.0.0.1:9/x)", expected: "#c97a6a" },
    { value: "#6a8ec9; background: url(x)", expected: "#c97a6a" },
    { value: "red", expected: "#c97a6a" },
    { value: "#abc", expected: "#c97a6a" },
    { value: "#6a8ec9\n", expected: "#c97a6a" },
    { value: 7, expected: "#c97a6a" },
  ])("$value", ({ value, expected }) => {
    expect(color(value)).toBe(expected);
  });
});

describe("a file over the item cap is read only in part", () => {
  const items = (count: number) => Array.from({ length: count }, (_, i) => ({ id: `i${i}` }));
  const counted = <T>({ board, partial }: BoardRead<T>, count: (board: T) => number) => ({ partial, count: count(board) });
  const notes = [{ id: "a" }, { id: "b" }];
  it.each([
    {
      name: "notes",
      read: (extra: number) => counted(parseNoteBoardFile(file({ notes: items(BOARD_ITEM_CAP + extra) })), (board) => board.notes.length),
    },
    {
      name: "notes and threads together",
      read: (extra: number) =>
        counted(
          parseNoteBoardFile(file({ notes: [...notes, ...items(BOARD_ITEM_CAP - 3)], threads: [{ id: "t", from: "a", to: "b" }, ...items(extra)] })),
          (board) => board.notes.length + board.threads.length,
        ),
    },
    {
      name: "outline nodes",
      read: (extra: number) =>
        counted(parseOutlinesFile(file({ outlines: [{ id: "o", nodes: items(BOARD_ITEM_CAP - 1 + extra) }] })), (outlines) => 1 + outlines[0]!.nodes.length),
    },
    {
      name: "arc members",
      read: (extra: number) =>
        counted(
          parseOutlinesFile(file({ outlines: [{ id: "o", groups: [{ id: "g", members: Array(BOARD_ITEM_CAP - 2 + extra).fill("n") }] }] })),
          (outlines) => 2 + outlines[0]!.groups[0]!.members.length,
        ),
    },
    {
      name: "territory points",
      read: (extra: number) =>
        counted(
          parseAtlasFile(file({ maps: [{ id: "m", regions: [{ id: "r", points: Array(BOARD_ITEM_CAP - 2 + extra).fill({ x: 0, y: 0 }) }] }] })),
          (atlas) => 2 + atlas.maps[0]!.regions[0]!.points.length,
        ),
    },
    {
      name: "pins",
      read: (extra: number) =>
        counted(parseAtlasFile(file({ maps: [{ id: "m", pins: items(BOARD_ITEM_CAP - 1 + extra) }] })), (atlas) => 1 + atlas.maps[0]!.pins.length),
    },
    {
      name: "attributes and beats",
      read: (extra: number) =>
        counted(parseCharacterFile(file({ attrs: items(BOARD_ITEM_CAP - 1), arc: items(1 + extra) })), (sheet) => sheet.attrs.length + sheet.arc.length),
    },
  ])("$name: whole at the cap, partial past it", ({ read }) => {
    expect(read(0)).toEqual({ partial: false, count: BOARD_ITEM_CAP });
    expect(read(5)).toEqual({ partial: true, count: BOARD_ITEM_CAP });
  });

  it("keeps the first notes, in order", () => {
    const { board } = parseNoteBoardFile(file({ notes: items(BOARD_ITEM_CAP + 1) }));
    expect([board.notes[0]?.id, board.notes.at(-1)?.id]).toEqual(["i0", `i${BOARD_ITEM_CAP - 1}`]);
  });

  it("reads small files and text that is no board whole", () => {
    expect(parseNoteBoardFile("{").partial).toBe(false);
    expect(parseCodexEntryFile(file({ title: "x" })).partial).toBe(false);
  });
});
