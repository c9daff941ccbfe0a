import { describe, expect, it } from "vitest";
import type { SearchRecord } from "../../src/model/search-record";
import { fold, makeSnippet, searchRecords, writtenSpan } from "../../src/search/matching";

const record = (section: SearchRecord["section"], title: string, ...texts: [string, string][]): SearchRecord => ({
  section,
  focusTarget: title,
  kind: "Kind",
  title,
  fields: texts.map(([label, text]) => ({ label, text })),
});

describe("makeSnippet", () => {
  const note = "0123456789" + "storm" + "x".repeat(185);
  it.each([
    {
      name: "a match 10 characters into a 200-character note: no leading mark, a trailing one",
      text: note,
      place: 10,
      length: 5,
      expected: { before: "0123456789", match: "storm", after: "x".repeat(44) + "…" },
    },
    {
      name: "both marks deep inside",
      text: "a".repeat(100) + "Storm" + "b".repeat(100),
      place: 100,
      length: 5,
      expected: { before: "…" + "a".repeat(44), match: "Storm", after: "b".repeat(44) + "…" },
    },
    {
      name: "white-space runs, line feeds included, as one space",
      text: "the\n\n  storm\tcame  in",
      place: 7,
      length: 5,
      expected: { before: "the ", match: "storm", after: " came in" },
    },
    {
      name: "the window reaching both ends exactly",
      text: "a".repeat(44) + "X" + "b".repeat(44),
      place: 44,
      length: 1,
      expected: { before: "a".repeat(44), match: "X", after: "b".repeat(44) },
    },
  ])("$name", ({ text, place, length, expected }) => {
    expect(makeSnippet(text, place, length)).toEqual(expected);
  });

  it("does not split a surrogate pair at the window's edge", () => {
    const text = "😀".repeat(30) + "storm";
    const snippet = makeSnippet(text, 60, 5);
    expect(snippet.before.startsWith("…")).toBe(true);
    expect(snippet.before.slice(1)).toBe("😀".repeat(22));
  });
});

describe("folding where lower-casing changes the length", () => {
  it.each([
    { name: "İ grows to two units", written: "İstanbul storm", needle: "storm", match: "storm" },
    { name: "a match after several İ", written: "İİİ İİ Storm", needle: "storm", match: "Storm" },
    { name: "a match on the İ itself", written: "Die İnsel", needle: "i̇nsel", match: "İnsel" },
    { name: "a match on half of İ takes the whole letter", written: "İnsel", needle: "i", match: "İ" },
    { name: "ẞ lower-cases to ß", written: "STRAẞE Sturm", needle: "sturm", match: "Sturm" },
    { name: "astral letters", written: "𐐀𐐀 Storm", needle: "storm", match: "Storm" },
  ])("$name", ({ written, needle, match }) => {
    const folded = fold(written);
    const at = folded.text.indexOf(needle);
    expect(at).toBeGreaterThanOrEqual(0);
    const span = writtenSpan(folded, at, needle.length);
    expect(written.slice(span.place, span.place + span.length)).toBe(match);
  });

  it("cuts the snippet from the text as written", () => {
    const text = "İ".repeat(60) + " Storm at sea";
    const [hit] = searchRecords([record("noteboard", "n", ["text", text])], "STORM");
    expect(hit?.snippet.match).toBe("Storm");
    expect(hit?.snippet.before).toBe("…" + "İ".repeat(43) + " ");
    expect(hit?.snippet.after).toBe(" at sea");
  });
});

describe("searchRecords", () => {
  const chapter = record("manuscript", "The Crossing", ["title", "The Crossing"], ["text", "A storm rose.\nStorm again."]);
  const codex = record("worldbuilding", "Stormwatch", ["title", "Stormwatch"], ["text", "A tower."]);
  const triple = record("manuscript", "Storm Night", ["title", "Storm Night"], ["text", "storm, and a storm"]);

  it.each([
    { query: "", ids: [] },
    { query: "   ", ids: [] },
    { query: "zebra", ids: [] },
    { query: " STORM ", ids: ["Storm Night", "Stormwatch", "The Crossing"] },
    { query: "tower", ids: ["Stormwatch"] },
  ])("$query", ({ query, ids }) => {
    expect(searchRecords([chapter, codex, triple], query).map((hit) => hit.title)).toEqual(ids);
  });

  it("a title hit comes first; its snippet is taken from the first field that matches; the count spans all fields", () => {
    const [first, , last] = searchRecords([chapter, codex, triple], "storm");
    expect(first).toMatchObject({
      id: "manuscript:Storm Night:title",
      field: "title",
      count: 3,
      titleRank: 0,
      snippet: { before: "", match: "Storm", after: " Night" },
    });
    expect(last).toMatchObject({ field: "text", count: 2, titleRank: 1, snippet: { before: "A ", match: "storm", after: " rose. Storm again." } });
  });

  it("counts occurrences without overlap", () => {
    expect(searchRecords([record("noteboard", "n", ["text", "aaaa"])], "aa")[0]?.count).toBe(2);
  });

  it("sorts by title rank, then section order, then collated title, keeping index order for ties", () => {
    const records = [
      record("noteboard", "zeta", ["text", "x"]),
      record("characters", "Éclair", ["bio", "x"]),
      record("characters", "eagle", ["bio", "x"]),
      record("manuscript", "b", ["text", "x"]),
      record("characters", "eagle", ["role", "x"]),
      record("outline", "X marks", ["title", "X marks"]),
    ];
    records[4] = { ...records[4]!, focusTarget: "second" } as SearchRecord;
    expect(searchRecords(records, "x").map((hit) => `${hit.section}/${hit.title}/${hit.focusTarget}`)).toEqual([
      "outline/X marks/X marks",
      "manuscript/b/b",
      "characters/eagle/eagle",
      "characters/eagle/second",
      "characters/Éclair/Éclair",
      "noteboard/zeta/zeta",
    ]);
  });

  it("keeps the first 80 hits", () => {
    const many = Array.from({ length: 100 }, (_, i) => record("noteboard", `n${String(i).padStart(3, "0")}`, ["text", "word"]));
    const hits = searchRecords(many, "word");
    expect(hits).toHaveLength(80);
    expect(hits[79]?.title).toBe("n079");
  });
});
