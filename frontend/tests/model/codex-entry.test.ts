import { describe, expect, it } from "vitest";
import {
  categoriesInUse,
  categorySuggestions,
  codexDisplayTitle,
  groupByCategory,
  isCodexEntryEmpty,
  parseCodexEntry,
  serializeCodexEntry,
} from "../../src/model/codex-entry";

const blank = { title: "", pronunciation: "", category: "", body: "" };

describe("parseCodexEntry", () => {
  it.each([
    { name: "not JSON", text: "{oops", entry: blank },
    { name: "an array", text: "[]", entry: blank },
    { name: "empty object", text: "{}", entry: blank },
    {
      name: "all fields",
      text: '{"version":1,"title":"Ash","pronunciation":"ASH","category":"Magic","body":"• a"}',
      entry: { title: "Ash", pronunciation: "ASH", category: "Magic", body: "• a" },
    },
    {
      name: "wrong types fall back, unknown keys dropped",
      text: '{"title":3,"pronunciation":null,"category":["x"],"body":"b","extra":1}',
      entry: { ...blank, body: "b" },
    },
  ])("$name", ({ text, entry }) => {
    expect(parseCodexEntry(text)).toEqual(entry);
  });
});

it("serializeCodexEntry writes version first, fields in order, one final line feed", () => {
  const text = serializeCodexEntry({ body: "x\n**y**", category: "Magic", pronunciation: "", title: "Ash" });
  expect(text).toBe(
    '{\n  "version": 1,\n  "title": "Ash",\n  "pronunciation": "",\n  "category": "Magic",\n  "body": "x\\n**y**"\n}\n',
  );
  expect(parseCodexEntry(text)).toEqual({ title: "Ash", pronunciation: "", category: "Magic", body: "x\n**y**" });
});

describe("isCodexEntryEmpty", () => {
  it.each([
    { entry: blank, empty: true },
    { entry: { ...blank, title: " \n\t" }, empty: true },
    { entry: { ...blank, pronunciation: "ash" }, empty: false },
    { entry: { ...blank, body: "•" }, empty: false },
  ])("$entry", ({ entry, empty }) => {
    expect(isCodexEntryEmpty(entry)).toBe(empty);
  });
});

describe("groupByCategory", () => {
  const row = (filename: string, category: string) => ({ filename, title: "", category });
  const grouped = (rows: ReturnType<typeof row>[]) =>
    groupByCategory(rows).map((group) => [group.category, group.entries.map((entry) => entry.filename)]);

  it.each([
    {
      name: "trimmed categories share a group, blank ones are last",
      rows: [row("a", "Magic"), row("b", "Magic "), row("c", "  ")],
      groups: [
        ["Magic", ["a", "b"]],
        ["Uncategorized", ["c"]],
      ],
    },
    {
      name: "letter case makes its own group, in order of first appearance",
      rows: [row("a", "Magic"), row("b", "magic"), row("c", "Magic")],
      groups: [
        ["Magic", ["a", "c"]],
        ["magic", ["b"]],
      ],
    },
    {
      name: "sorted without regard to case, Uncategorized after z",
      rows: [row("a", ""), row("b", "zones"), row("c", "Armies"), row("d", "beasts")],
      groups: [
        ["Armies", ["c"]],
        ["beasts", ["d"]],
        ["zones", ["b"]],
        ["Uncategorized", ["a"]],
      ],
    },
    {
      name: "accented letters sort with their base letter",
      rows: [row("a", "Zoo"), row("b", "Élan"), row("c", "Echo")],
      groups: [
        ["Echo", ["c"]],
        ["Élan", ["b"]],
        ["Zoo", ["a"]],
      ],
    },
  ])("$name", ({ rows, groups }) => {
    expect(grouped(rows)).toEqual(groups);
  });
});

describe("categories", () => {
  it("in use: trimmed, once each, in list order", () => {
    const rows = [{ category: " Politics" }, { category: "" }, { category: "Magic" }, { category: "Politics " }];
    expect(categoriesInUse(rows)).toEqual(["Politics", "Magic"]);
  });

  it("suggestions: those in use, then the defaults not among them", () => {
    expect(categorySuggestions(["Dragons", "Magic"])).toEqual([
      "Dragons",
      "Magic",
      "Locations",
      "Politics",
      "History",
      "Religion",
      "Culture",
      "Factions",
    ]);
  });
});

it.each([
  { listing: { filename: "entry-03.json", title: "  Ash Road ", category: "" }, shown: "Ash Road" },
  { listing: { filename: "entry-03.json", title: "   ", category: "" }, shown: "entry-03" },
])("row title of $listing.title", ({ listing, shown }) => {
  expect(codexDisplayTitle(listing)).toBe(shown);
});
