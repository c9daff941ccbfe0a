import { describe, expect, it } from "vitest";
import { serializeOutlines, storyPoint, documentCard } from "../../src/model/outline";
import { characterRecord } from "../../src/model/kinds/character";
import { codexRecord } from "../../src/model/kinds/codex";
import { noteTitle } from "../../src/model/kinds/note-board";
import { documentRecord, indexRecords, type IndexParts } from "../../src/search/records";

const empty: IndexParts = {
  chapters: [],
  scenes: [],
  listed: [],
  boards: {},
};

describe("indexRecords", () => {
  const chapterInfo = { filename: "chapter-01.md", title: "Listed", wordCount: 3 };
  const sceneInfo = { filename: "scene-01.md", title: "Scene Listed", wordCount: 0 };

  it("makes one record per item in index order, fields left out when blank", () => {
    const records = indexRecords({
      ...empty,
      chapters: [documentRecord({ info: chapterInfo, text: "#  Storm \n\nThe body." }, "chapter", "md")],
      scenes: [documentRecord({ info: sceneInfo, text: "no heading" }, "scene", "md")],
      listed: [chapterInfo, sceneInfo],
      boards: {
        outline: serializeOutlines([
          {
            id: "o1",
            name: "Main Plot",
            nodes: [{ ...storyPoint("p1"), title: "Point", tagLabel: "red" }, documentCard("scene", "scene-01.md", "c1"), documentCard("chapter", "gone.md", "c2")],
            groups: [{ id: "g1", label: "", note: "arc note", color: "green", members: ["c1"] }],
          },
        ]),
        character: [
          {
            filename: "character-01.json",
            text: JSON.stringify({ name: " Ada ", attrs: [{ id: "a", label: " ", value: "tall" }, { id: "b", label: "Eyes", value: "" }], arc: [{ id: "x", text: "one" }, { id: "y", text: "two" }] }),
          },
          { filename: "character-02.json", text: "{broken" },
        ].map(characterRecord),
        codex: [codexRecord({ filename: "entry-01.json", text: JSON.stringify({ title: "", category: "Magic", body: "Runes" }) })],
        atlas: JSON.stringify({ maps: [{ id: "m", name: "North", pins: [{ id: "p", label: "Oak" }, { id: "q", label: "" }, { id: "r", label: "Ash" }], regions: [{ id: "t", label: "Vale" }] }] }),
        noteboard: JSON.stringify({ notes: [{ id: "n1", text: "\n  \n  " + "w".repeat(70) + "  \nmore" }, { id: "n2", text: "" }] }),
      },
    });
    expect(records.map((r) => [r.section, r.focusTarget, r.kind, r.title, r.fields.map((f) => `${f.label}=${f.text}`)])).toEqual([
      ["manuscript", "chapter:chapter-01.md", "Chapter", "Storm", ["title=Storm", "text=The body."]],
      ["manuscript", "scene:scene-01.md", "Scene", "Scene Listed", ["text=no heading"]],
      ["outline", "p1", "Story point", "Point", ["title=Point", "tag=red"]],
      ["outline", "c1", "Scene", "Scene Listed", []],
      ["outline", "c2", "Chapter", "Untitled", []],
      ["outline", "c1", "Plot arc", "Untitled arc", ["note=arc note"]],
      ["characters", "character-01.json", "Character", "Ada", ["name= Ada ", "attribute=tall", "arc=one · two"]],
      ["characters", "character-02.json", "Character", "character-02", []],
      ["worldbuilding", "codex:entry-01.json", "Codex", "entry-01", ["category=Magic", "text=Runes"]],
      ["worldbuilding", "atlas", "Map", "North", ["name=North", "places=Oak, Ash", "territories=Vale"]],
      ["noteboard", "n1", "Note", "w".repeat(60), ["text=\n  \n  " + "w".repeat(70) + "  \nmore"]],
      ["noteboard", "n2", "Note", "Empty note", []],
    ]);
  });

  it("prefixes outline kinds with the outline's name when there are several", () => {
    const records = indexRecords({
      ...empty,
      boards: {
        outline: serializeOutlines([
          { id: "o1", name: "Outline 1", nodes: [], groups: [{ id: "g", label: "A", note: "", color: "green", members: [] }] },
          { id: "o2", name: "Outline 2", nodes: [{ ...storyPoint("p"), title: "Storm" }], groups: [] },
        ]),
      },
    });
    expect(records.map((r) => [r.kind, r.focusTarget])).toEqual([
      ["Outline 1 · Plot arc", ""],
      ["Outline 2 · Story point", "p"],
    ]);
  });

  it("reads plain-text chapters by their first line", () => {
    const chapter = documentRecord({ info: { filename: "chapter-01.txt", title: "x", wordCount: 0 }, text: "Title line\n\nBody" }, "chapter", "txt");
    expect(chapter.title).toBe("Title line");
  });

  it.each([
    { text: "", title: "Empty note" },
    { text: "  \n\t\n", title: "Empty note" },
    { text: "  first  \nsecond", title: "first" },
  ])("note title of $text", ({ text, title }) => {
    expect(noteTitle(text)).toBe(title);
  });
});
