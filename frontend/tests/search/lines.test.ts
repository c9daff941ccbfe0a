// The panel's plain lines and the query it sends.
import { describe, expect, it } from "vitest";
import { countsLine, kindLine } from "../../src/search/hit-lines";
import { wellFormed } from "../../src/bridge/transport";
import { isBlankQuery } from "../../src/search/query";
import { documentWarnings, replacedLines, restoredLines } from "../../src/search/replace-outcome";

describe("the query sent", () => {
  it.each([
    ["plain", "Anna", "Anna"],
    ["a pair kept", "x\uD83D\uDE00y", "x\uD83D\uDE00y"],
    ["a lone high surrogate", "a\uD83Db", "a\uFFFDb"],
    ["a lone low surrogate", "a\uDE00b", "a\uFFFDb"],
    ["two high ones before a low", "\uD83D\uD83D\uDE00", "\uFFFD\uD83D\uDE00"],
    ["one at the end", "end\uD83D", "end\uFFFD"],
    ["regex characters as they are", ".*(a[", ".*(a["],
  ])("%s", (_, query, sent) => {
    expect(wellFormed(query)).toBe(sent);
  });

  it.each([
    ["", true],
    ["   ", true],
    ["\n\t ", true],
    [" a ", false],
  ])("%j is blank: %s", (query, blank) => {
    expect(isBlankQuery(query)).toBe(blank);
  });
});

describe("the lines around the hits", () => {
  it.each([
    [{ section: "manuscript" as const, kind: "Chapter", count: 1 }, "Manuscript · Chapter"],
    [{ section: "outline" as const, kind: "Main Plot · Story point", count: 3 }, "Outline · Main Plot · Story point · 3 matches"],
    [{ section: "worldbuilding" as const, kind: "Codex", count: 1200 }, "World Building · Codex · 1,200 matches"],
  ])("kind line of %j", (hit, line) => {
    expect(kindLine(hit)).toBe(line);
  });

  it.each([
    [{ matches: 12, records: 5 }, 5, null],
    [{ matches: 1_000_000, records: 312 }, 80, "1,000,000 matches in 312 places; the first 80 are shown."],
    [{ matches: 81, records: 81 }, 80, "81 matches in 81 places; the first 80 are shown."],
  ])("counts of %j with %d shown", (found, shown, line) => {
    expect(countsLine(found, shown)).toBe(line);
  });
});

describe("what a replace says", () => {
  it.each([
    [{ emptiesTitle: false, emptiesFile: false }, []],
    [{ emptiesTitle: true, emptiesFile: false }, ["This leaves the title empty."]],
    [{ emptiesTitle: true, emptiesFile: true }, ["This leaves the file empty."]],
  ])("warns for %j", (doc, warnings) => {
    expect(documentWarnings(doc)).toEqual(warnings);
  });

  it.each([
    [
      { replaced: 1, documents: 1, changed: [], versionSaved: true, undo: true },
      ["Replaced 1 match in 1 document.", "A version was saved before the replace."],
    ],
    [
      { replaced: 2000, documents: 200, changed: [{ kind: "chapter" as const, filename: "chapter-02.md" }, { kind: "scene" as const, filename: "scene-1.md" }], versionSaved: false, undo: true },
      [
        "Replaced 2,000 matches in 200 documents.",
        "Changed since the preview, so left alone: chapter-02.md, scene-1.md.",
        "No version was saved before the replace.",
      ],
    ],
  ])("after a replace %#", (result, lines) => {
    expect(replacedLines(result)).toEqual(lines);
  });

  it.each([
    [{ restored: 3, changed: [] }, ["Undid the replace in 3 documents."]],
    [
      { restored: 1, changed: [{ kind: "chapter" as const, filename: "chapter-09.md" }] },
      ["Undid the replace in 1 document.", "Edited since the replace, so left alone: chapter-09.md."],
    ],
  ])("after an undo %#", (result, lines) => {
    expect(restoredLines(result)).toEqual(lines);
  });
});
