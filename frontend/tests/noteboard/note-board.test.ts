import { describe, expect, it } from "vitest";
import {
  connectNotes,
  drawnArea,
  emptyNoteBoard,
  importedLines,
  importGrid,
  insertNoteBoardItem,
  keepOnBoard,
  MOST_DRAWN,
  movedNote,
  noteAt,
  noteInView,
  notePayload,
  notesToDraw,
  parseNoteBoard,
  resizedNote,
  serializeNoteBoard,
  threadsToDraw,
  threadTrashText,
  withoutNote,
  zoomAbout,
  wheelFactor,
  type NoteBoard,
  type StickyNote,
} from "../../src/model/note-board";

const note = (id: string, x = 0, y = 0, w = 200, h = 160, text = ""): StickyNote => ({
  id,
  x,
  y,
  w,
  h,
  color: "#bfbfbf",
  text,
});

describe("parseNoteBoard", () => {
  it.each([
    { name: "not JSON", text: "{", expected: emptyNoteBoard() },
    { name: "an array", text: "[]", expected: emptyNoteBoard() },
    { name: "colour outside the seven", text: '{"defaultColor":"#ff0000"}', expected: emptyNoteBoard() },
    { name: "a good colour", text: '{"defaultColor":"#6a86b0"}', expected: { ...emptyNoteBoard(), defaultColor: "#6a86b0" } },
    {
      name: "notes repaired and dropped",
      text: JSON.stringify({
        defaultColor: "#71a668",
        notes: [
          { id: "a", x: "5", y: null, w: 50, h: 1000, color: "#71a668", text: 3 },
          { x: 1 },
          "note",
          { id: "b", x: 10.5, y: 20, color: "red", text: "hi\nthere", extra: true },
        ],
      }),
      expected: {
        defaultColor: "#71a668",
        notes: [
          { id: "a", x: 0, y: 0, w: 120, h: 1000, color: "#71a668", text: "" },
          { id: "b", x: 10.5, y: 20, w: 200, h: 160, color: "#bfbfbf", text: "hi\nthere" },
        ],
        threads: [],
      },
    },
    {
      name: "threads to missing notes, to themselves or without id dropped, duplicates kept",
      text: JSON.stringify({
        notes: [{ id: "a" }, { id: "b" }],
        threads: [
          { id: "t1", from: "a", to: "b" },
          { id: "t2", from: "b", to: "a" },
          { id: "t3", from: "a", to: "a" },
          { id: "t4", from: "a", to: "gone" },
          { from: "a", to: "b" },
          { id: "t5", from: "a", to: "b" },
        ],
      }),
      expected: {
        defaultColor: "#bfbfbf",
        notes: [note("a"), note("b")],
        threads: [
          { id: "t1", from: "a", to: "b" },
          { id: "t2", from: "b", to: "a" },
          { id: "t5", from: "a", to: "b" },
        ],
      },
    },
  ])("$name", ({ text, expected }) => {
    expect(parseNoteBoard(text)).toEqual(expected);
  });

  it("writes version first, keys in order, two spaces, one line feed, and reads back the same", () => {
    const board: NoteBoard = {
      defaultColor: "#ab5c74",
      notes: [{ text: "x", color: "#4c5b6b", h: 90, w: 120, y: 2, x: 1, id: "n" } as StickyNote],
      threads: [],
    };
    const text = serializeNoteBoard(board);
    expect(text).toBe(
      '{\n  "version": 1,\n  "defaultColor": "#ab5c74",\n  "notes": [\n    {\n      "id": "n",\n      "x": 1,\n      "y": 2,\n      "w": 120,\n      "h": 90,\n      "color": "#4c5b6b",\n      "text": "x"\n    }\n  ],\n  "threads": []\n}\n',
    );
    expect(parseNoteBoard(text)).toEqual(board);
    expect(serializeNoteBoard(emptyNoteBoard())).toBe(
      '{\n  "version": 1,\n  "defaultColor": "#bfbfbf",\n  "notes": [],\n  "threads": []\n}\n',
    );
  });
});

describe("keeping notes on the board", () => {
  it.each([
    { x: 6000, y: 10, w: 200, h: 160, expected: { x: 4800, y: 10 } },
    { x: -40, y: -1, w: 200, h: 160, expected: { x: 0, y: 0 } },
    { x: 10.4, y: 3600, w: 300, h: 500, expected: { x: 10, y: 3000 } },
    { x: 10.5, y: 20.6, w: 120, h: 90, expected: { x: 11, y: 21 } },
  ])("($x, $y) for $w × $h", ({ x, y, w, h, expected }) => {
    expect(keepOnBoard(x, y, w, h)).toEqual(expected);
  });

  it("moves by pointer travel over zoom and stops at the right edge", () => {
    const start = note("a", 4000, 100);
    expect(movedNote(start, { x: 4000, y: 100 }, { x: 100, y: 50 }, 2)).toMatchObject({ x: 4050, y: 125 });
    expect(movedNote(start, { x: 4000, y: 100 }, { x: 5000, y: 0 }, 1)).toMatchObject({ x: 4800 });
  });
});

describe("resizing", () => {
  it.each([
    { name: "grows with travel over zoom", x: 0, travel: { x: 100, y: 40 }, zoom: 2, expected: { w: 250, h: 180 } },
    { name: "never below the smallest", x: 0, travel: { x: -500, y: -500 }, zoom: 1, expected: { w: 120, h: 90 } },
    { name: "at x 4800 at most 200 wide", x: 4800, travel: { x: 900, y: 0 }, zoom: 1, expected: { w: 200, h: 160 } },
    { name: "whole numbers", x: 0, travel: { x: 1, y: 1 }, zoom: 3, expected: { w: 200, h: 160 } },
  ])("$name", ({ x, travel, zoom, expected }) => {
    const held = note("a", x, 100);
    expect(resizedNote(held, { w: 200, h: 160 }, travel, zoom)).toMatchObject(expected);
  });

  it("stops at the bottom edge", () => {
    expect(resizedNote(note("a", 0, 3340), { w: 200, h: 160 }, { x: 0, y: 400 }, 1).h).toBe(160);
  });
});

describe("import", () => {
  it("keeps trimmed non-blank lines of either line ending", () => {
    expect(importedLines("  one \r\n\r\n two\n   \nthree")).toEqual(["one", "two", "three"]);
    expect(importedLines("")).toEqual([]);
  });

  it("lays 10 lines out in 4 columns and 3 rows, the last holding 2", () => {
    const lines = Array.from({ length: 10 }, (_, i) => `line ${i}`);
    let n = 0;
    const notes = importGrid(lines, { x: 40, y: 40 }, "#71a668", () => `n${n++}`);
    expect(notes.map((held) => [held.x, held.y])).toEqual([
      [40, 40], [264, 40], [488, 40], [712, 40],
      [40, 224], [264, 224], [488, 224], [712, 224],
      [40, 408], [264, 408],
    ]);
    expect(notes[9]).toEqual({ id: "n9", x: 264, y: 408, w: 200, h: 160, color: "#71a668", text: "line 9" });
  });

  it("keeps a grid from past the board's corner on the board", () => {
    const notes = importGrid(["a", "b"], { x: 4950, y: 3400 }, "#bfbfbf", () => "id");
    expect(notes.map((held) => [held.x, held.y])).toEqual([[4800, 3340], [4800, 3340]]);
  });
});

describe("threads", () => {
  const board: NoteBoard = {
    defaultColor: "#bfbfbf",
    notes: [note("a", 0, 0), note("b", 100, 100), note("c", 1000, 1000)],
    threads: [{ id: "t", from: "a", to: "c" }],
  };

  it.each([
    { name: "the topmost note wins", point: { x: 150, y: 150 }, hit: "b" },
    { name: "edges count", point: { x: 200, y: 160 }, hit: "b" },
    { name: "the lower note where only it lies", point: { x: 50, y: 50 }, hit: "a" },
    { name: "background", point: { x: 500, y: 500 }, hit: undefined },
  ])("hit: $name", ({ point, hit }) => {
    expect(noteAt(board.notes, point)?.id).toBe(hit);
  });

  it.each([
    { name: "onto another note", from: "b", point: { x: 1100, y: 1100 }, added: { id: "new", from: "b", to: "c" } },
    { name: "onto its own note", from: "b", point: { x: 150, y: 150 }, added: null },
    { name: "onto the background", from: "b", point: { x: 700, y: 700 }, added: null },
    { name: "already joined this way", from: "a", point: { x: 1100, y: 1100 }, added: null },
    { name: "already joined the other way", from: "c", point: { x: 50, y: 50 }, added: null },
  ])("connect $name", ({ from, point, added }) => {
    const next = connectNotes(board, from, point, () => "new");
    if (added) expect(next.threads).toEqual([...board.threads, added]);
    else expect(next).toBe(board);
  });

  it("titles a thread by first lines, or note when one is gone", () => {
    const named = { ...board, notes: [note("a", 0, 0, 200, 160, "Storm\nat sea"), note("c", 0, 0, 200, 160, "")] };
    expect(threadTrashText(named, { id: "t", from: "a", to: "c" })).toBe("Storm → ");
    expect(threadTrashText(named, { id: "t", from: "x", to: "a" })).toBe("note → Storm");
  });
});

describe("zoom", () => {
  it.each([
    { name: "wheel in stops at 4", view: { zoom: 3, offsetX: 0, offsetY: 0 }, factor: wheelFactor(-2000), zoom: 4 },
    { name: "wheel out stops at 0.2", view: { zoom: 0.3, offsetX: 0, offsetY: 0 }, factor: wheelFactor(2000), zoom: 0.2 },
    { name: "button in", view: { zoom: 1, offsetX: 10, offsetY: 20 }, factor: 1.2, zoom: 1.2 },
  ])("$name, keeping the board point under the pointer", ({ view, factor, zoom }) => {
    const about = { x: 300, y: 200 };
    const next = zoomAbout(view, factor, about);
    expect(next.zoom).toBeCloseTo(zoom);
    const under = (v: typeof view) => ({ x: (about.x - v.offsetX) / v.zoom, y: (about.y - v.offsetY) / v.zoom });
    expect(under(next).x).toBeCloseTo(under(view).x);
    expect(under(next).y).toBeCloseTo(under(view).y);
  });
});

describe("trash and restore", () => {
  const board: NoteBoard = {
    defaultColor: "#bfbfbf",
    notes: [note("a"), note("b"), note("c"), note("d")],
    threads: [
      { id: "ab", from: "a", to: "b" },
      { id: "cb", from: "c", to: "b" },
      { id: "bd", from: "b", to: "d" },
      { id: "cd", from: "c", to: "d" },
    ],
  };

  it("a note takes all three of its threads along and brings back those that can return", () => {
    const payload = notePayload(board, "b");
    expect(payload).toEqual({ parent: "", index: 1, item: { note: note("b"), threads: board.threads.slice(0, 3) } });
    const without = withoutNote(board, "b");
    expect(without.threads.map((t) => t.id)).toEqual(["cd"]);
    // Meanwhile note a went and thread bd came back by itself.
    const later = { ...withoutNote(without, "a"), threads: [...without.threads, { id: "bd", from: "b", to: "d" }] };
    const restored = insertNoteBoardItem(later, "note", payload ?? { parent: "", index: 0, item: null });
    expect(restored.notes.map((n) => n.id)).toEqual(["c", "b", "d"]);
    expect(restored.threads.map((t) => t.id)).toEqual(["cd", "bd", "cb"]);
  });

  it.each([
    { name: "at its index", index: 1, ids: ["ab", "t", "cb", "bd", "cd"] },
    { name: "clamped to the end", index: 99, ids: ["ab", "cb", "bd", "cd", "t"] },
    { name: "clamped to the start", index: -3, ids: ["t", "ab", "cb", "bd", "cd"] },
  ])("a thread goes back $name", ({ index, ids }) => {
    const restored = insertNoteBoardItem(board, "thread", { parent: "", index, item: { id: "t", from: "a", to: "d" } });
    expect(restored.threads.map((t) => t.id)).toEqual(ids);
  });

  it.each([
    { kind: "thread", item: { id: "t", from: "a", to: "gone" }, message: "One of the notes this thread connected is gone." },
    { kind: "thread", item: "t", message: "The stored item is damaged and cannot be put back." },
    { kind: "note", item: { threads: [] }, message: "The stored item is damaged and cannot be put back." },
  ] as const)("$kind fails: $message", ({ kind, item, message }) => {
    expect(() => insertNoteBoardItem(board, kind, { parent: "", index: 0, item })).toThrow(message);
  });
});

describe("what is drawn", () => {
  const viewport = { width: 1000, height: 600 };
  it.each([
    { name: "at rest", view: { zoom: 1, offsetX: 0, offsetY: 0 }, expected: { left: -500, top: -500, right: 1500, bottom: 1000 } },
    { name: "panned", view: { zoom: 1, offsetX: -2000, offsetY: -1230 }, expected: { left: 1500, top: 500, right: 3500, bottom: 2500 } },
    { name: "zoomed out", view: { zoom: 0.5, offsetX: 0, offsetY: 0 }, expected: { left: -1000, top: -1000, right: 3000, bottom: 2000 } },
  ])("the area around the viewport, $name", ({ view, expected }) => {
    expect(drawnArea(view, viewport)).toEqual(expected);
  });

  const area = { left: 0, top: 0, right: 1000, bottom: 1000 };
  const ids = (notes: StickyNote[]) => notes.map((held) => held.id);
  it.each([
    { name: "inside and touching", notes: [note("in", 100, 100), note("edge", 1000, 1000)], keep: [], expected: ["in", "edge"] },
    { name: "far off", notes: [note("far", 3000, 100)], keep: [], expected: [] },
    { name: "far off but kept", notes: [note("far", 3000, 100), note("in")], keep: ["far"], expected: ["far", "in"] },
    { name: "stacked", notes: [note("under"), note("top")], keep: [], expected: ["under", "top"] },
  ])("notes: $name", ({ notes, keep, expected }) => {
    expect(ids(notesToDraw(notes, area, new Set(keep)))).toEqual(expected);
  });

  it("draws only the topmost of a crowd, and the kept ones", () => {
    const crowd = Array.from({ length: MOST_DRAWN + 10 }, (_, i) => note(`n${i}`));
    const drawn = ids(notesToDraw(crowd, area, new Set(["n0"])));
    expect(drawn).toHaveLength(MOST_DRAWN + 1);
    expect([drawn[0], drawn[1], drawn.at(-1)]).toEqual(["n0", "n10", `n${MOST_DRAWN + 9}`]);
  });

  it("draws the threads whose line may cross the area", () => {
    const notes = new Map([note("a", 100, 100), note("b", 3000, 100), note("c", 3000, 3000), note("d", 0, 3000)].map((held) => [held.id, held]));
    const threads = [
      { id: "in-out", from: "a", to: "b" },
      { id: "far", from: "b", to: "c" },
      { id: "crossing", from: "b", to: "d" },
      { id: "gone", from: "a", to: "x" },
    ];
    expect(threadsToDraw(threads, notes, area).map((thread) => thread.id)).toEqual(["in-out", "crossing"]);
  });

  it.each([
    { name: "inside", at: note("n", 100, 100), expected: true },
    { name: "cut by the edge", at: note("n", 900, 100), expected: false },
    { name: "out", at: note("n", 3000, 100), expected: false },
  ])("a note in view: $name", ({ at, expected }) => {
    expect(noteInView(at, { zoom: 1, offsetX: 0, offsetY: 0 }, viewport)).toBe(expected);
  });
});
