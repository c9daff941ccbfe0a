import { describe, expect, it } from "vitest";
import type { ChapterInfo, TrashItem } from "../../src/bridge/records";
import {
  defaultOutline,
  documentCard,
  storyPoint,
  type Manuscript,
  type Outline,
  type OutlineNode,
} from "../../src/model/outline";
import {
  addOutline,
  arcLanes,
  arcSpan,
  docView,
  finishAssigning,
  newArc,
  nodeTrashText,
  outlineLabel,
  settledOutlines,
  shownOutline,
  toggleMember,
  upsertDoc,
} from "../../src/sections/outline/rules";

describe("shownOutline", () => {
  const two: Outline[] = [defaultOutline(), { ...defaultOutline(), id: "o2", name: "Two" }];
  it.each([
    { id: "o2", expected: "o2" },
    { id: "gone", expected: "outline-1" },
    { id: "", expected: "outline-1" },
  ])("$id", ({ id, expected }) => {
    expect(shownOutline(two, id)?.id).toBe(expected);
  });
});

describe("outlines list", () => {
  it("names a new outline after the count it makes", () => {
    expect(addOutline([defaultOutline()], "x").map((outline) => [outline.id, outline.name])).toEqual([
      ["outline-1", "Main Plot"],
      ["x", "Outline 2"],
    ]);
  });

  it.each([
    { name: "", expected: "Untitled outline" },
    { name: " ", expected: " " },
    { name: "Subplot", expected: "Subplot" },
  ])("shows $name as $expected", ({ name, expected }) => {
    expect(outlineLabel(name)).toBe(expected);
  });
});

describe("assigning an arc", () => {
  it.each([
    { members: [], node: "a", expected: ["a"] },
    { members: ["a", "b"], node: "c", expected: ["a", "b", "c"] },
    { members: ["a", "b", "c"], node: "b", expected: ["a", "c"] },
  ])("toggles $node in $members", ({ members, node, expected }) => {
    expect(toggleMember({ ...newArc("g"), members }, node).members).toEqual(expected);
  });

  it("Done grouping drops only the assigned arc, and only when empty", () => {
    const groups = [newArc("empty-other"), newArc("assigned"), { ...newArc("full"), members: ["a"] }];
    expect(finishAssigning(groups, "assigned").map((arc) => arc.id)).toEqual(["empty-other", "full"]);
    expect(finishAssigning(groups, "full")).toEqual(groups);
  });
});

describe("arc geometry", () => {
  it.each([
    { name: "no member drawn", boxes: [], expected: null },
    { name: "one card", boxes: [{ top: 40, height: 80 }], expected: { top: 40, height: 80 } },
    {
      name: "members in any order, cards between spanned",
      boxes: [{ top: 300, height: 60 }, { top: 10, height: 50 }, { top: 120, height: 200 }],
      expected: { top: 10, height: 350 },
    },
  ])("span: $name", ({ boxes, expected }) => {
    expect(arcSpan(boxes)).toEqual(expected);
  });

  it.each([
    { name: "apart", boxes: { a: [0, 100], b: [150, 50] }, expected: { a: 0, b: 0 } },
    { name: "touching", boxes: { a: [0, 100], b: [100, 50] }, expected: { a: 0, b: 0 } },
    { name: "overlapping", boxes: { a: [0, 100], b: [50, 100], c: [60, 10], d: [120, 10] }, expected: { a: 0, b: 1, c: 2, d: 0 } },
  ])("lanes: $name", ({ boxes, expected }) => {
    const map = new Map(Object.entries(boxes).map(([id, [top, height]]) => [id, { top: top!, height: height! }]));
    expect(Object.fromEntries(arcLanes(map))).toEqual(expected);
  });
});

describe("docView", () => {
  const listed: ChapterInfo = { filename: "scene-01.md", title: "Harbour", wordCount: 12 };
  const trashed = (title: string): TrashItem => ({
    id: "trash-3",
    kind: "scene",
    filename: "scene-02.md",
    title,
    deletedAt: "",
    projectPath: "/book",
    stored: "",
  });
  const manuscript = (trash: TrashItem[], scenes = [listed]): Manuscript => ({ scenes, chapters: [], trash, projectPath: "/book" });
  it.each([
    { name: "listed", docs: manuscript([]), file: "scene-01.md", expected: { state: "ok", title: "Harbour", wordCount: 12, trashId: "" } },
    {
      name: "listed without a title: the card's, else the file name",
      docs: manuscript([], [{ ...listed, title: "" }]),
      file: "scene-01.md",
      expected: { state: "ok", title: "Card", wordCount: 12, trashId: "" },
    },
    {
      name: "in the trash",
      docs: manuscript([trashed("Letter")]),
      file: "scene-02.md",
      expected: { state: "trashed", title: "Letter", wordCount: 0, trashId: "trash-3" },
    },
    {
      name: "gone from both",
      docs: manuscript([]),
      file: "scene-09.md",
      expected: { state: "trashed", title: "Card", wordCount: 0, trashId: "" },
    },
  ])("$name", ({ docs, file, expected }) => {
    expect(docView(docs, { kind: "scene", file }, "Card")).toEqual(expected);
  });
});

describe("upsertDoc", () => {
  const a = { filename: "a.md", title: "A", wordCount: 1 };
  it.each([
    { name: "replaces", saved: { ...a, title: "A2", wordCount: 5 }, expected: [{ ...a, title: "A2", wordCount: 5 }] },
    { name: "adds", saved: { filename: "b.md", title: "B", wordCount: 0 }, expected: [a, { filename: "b.md", title: "B", wordCount: 0 }] },
  ])("$name", ({ saved, expected }) => {
    expect(upsertDoc([a], saved)).toEqual(expected);
  });
});

describe("nodeTrashText", () => {
  const manuscript: Manuscript = {
    scenes: [{ filename: "scene-01.md", title: "Harbour", wordCount: 3 }],
    chapters: [],
    trash: [
      { id: "t1", kind: "scene", filename: "scene-02.md", title: "Letter", deletedAt: "", projectPath: "/book", stored: "" },
      { id: "t2", kind: "scene", filename: "scene-03.md", title: "", deletedAt: "", projectPath: "/book", stored: "" },
    ],
    projectPath: "/book",
  };
  const card = (kind: OutlineNode["kind"], file: string, title = "", note = ""): OutlineNode => ({
    ...storyPoint("n"),
    kind,
    file,
    title,
    note,
  });
  it.each([
    { name: "story point: its title", node: card("point", "", "Storm", "Rain"), expected: "Storm" },
    { name: "story point without a title: its note", node: card("point", "", "", "Rain"), expected: "Rain" },
    { name: "blank story point", node: card("point", ""), expected: "" },
    { name: "deleted scene: the title it had", node: card("scene", "scene-02.md"), expected: "Letter" },
    { name: "deleted scene without a title: its file name", node: card("scene", "scene-03.md"), expected: "scene-03.md" },
    { name: "listed scene: its title", node: card("scene", "scene-01.md"), expected: "Harbour" },
    { name: "scene gone from everywhere: its file name", node: card("scene", "scene-09.md"), expected: "scene-09.md" },
  ])("$name", ({ node, expected }) => {
    expect(nodeTrashText(node, manuscript)).toBe(expected);
  });
});

describe("settledOutlines", () => {
  const doc = (filename: string): ChapterInfo => ({ filename, title: "", wordCount: 0 });
  const manuscript: Manuscript = { scenes: [doc("scene-01.md")], chapters: [doc("chapter-01.md")], trash: [], projectPath: "/book" };
  const outline = (...nodes: OutlineNode[]): Outline[] => [{ ...defaultOutline(), nodes }];
  const scene = documentCard("scene", "scene-01.md", "s1");
  it.each([
    { name: "an empty outline", read: outline(), expected: "same" },
    { name: "cards true to the manuscript", read: outline(storyPoint("p1"), scene), expected: "same" },
    { name: "a scene promoted elsewhere", read: outline(documentCard("scene", "chapter-01.md", "c1")), expected: "changed" },
    { name: "a document gone from the book", read: outline(scene, documentCard("scene", "scene-09.md", "s9")), expected: "changed" },
  ])("$name: $expected", ({ read, expected }) => {
    const settled = settledOutlines(read, manuscript);
    expect(settled === read ? "same" : "changed").toBe(expected);
  });

  it("settles a promoted scene into a chapter card and drops a card whose document is gone", () => {
    const read = outline(documentCard("scene", "chapter-01.md", "c1"), documentCard("scene", "scene-09.md", "s9"));
    expect(settledOutlines(read, manuscript)[0]!.nodes).toEqual([documentCard("chapter", "chapter-01.md", "c1")]);
  });
});
