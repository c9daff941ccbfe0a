import { describe, expect, it } from "vitest";
import { fallbackTitle, nextDocName, nextJsonName } from "../../src/model/file-names";

describe("nextDocName", () => {
  it.each([
    { names: [], prefix: "chapter", ext: ".md", filename: "chapter-01.md", number: 1 },
    { names: ["chapter-01.md", "chapter-09.txt", "prologue.md"], prefix: "chapter", ext: ".md", filename: "chapter-10.md", number: 10 },
    { names: ["chapter-01.md", "chapter-02.md", "chapter-07.md"], prefix: "chapter", ext: ".txt", filename: "chapter-08.txt", number: 8 },
    { names: ["chapter-99.md"], prefix: "chapter", ext: ".md", filename: "chapter-100.md", number: 100 },
    // Other prefixes, other extensions and extra text do not count.
    { names: ["scene-05.md", "chapter-07.json", "chapter-08.md.bak", "chapter-3b.md", "mychapter-09.md", "chapter-.md"], prefix: "chapter", ext: ".md", filename: "chapter-01.md", number: 1 },
    { names: ["chapter-04.MD"], prefix: "chapter", ext: ".md", filename: "chapter-01.md", number: 1 },
    { names: ["scene-003.md", "chapter-40.md"], prefix: "scene", ext: ".md", filename: "scene-04.md", number: 4 },
  ])("$names with $prefix gives $filename", ({ names, prefix, ext, filename, number }) => {
    expect(nextDocName(names, prefix, ext)).toEqual({ filename, number });
  });
});

describe("nextJsonName", () => {
  it.each([
    { names: [], prefix: "character", expected: "character-01.json" },
    { names: ["character-01.json", "character-07.json", "hero.json"], prefix: "character", expected: "character-08.json" },
    { names: ["character-99.json"], prefix: "character", expected: "character-100.json" },
    { names: ["entry-02.json", "entry-03.md", "character-09.json"], prefix: "entry", expected: "entry-03.json" },
  ])("$names with $prefix gives $expected", ({ names, prefix, expected }) => {
    expect(nextJsonName(names, prefix)).toBe(expected);
  });
});

describe("fallbackTitle", () => {
  it.each([
    { kind: "chapter", filename: "chapter-01.md", expected: "Chapter 1" },
    { kind: "scene", filename: "scene-03.md", expected: "Scene 3" },
    { kind: "chapter", filename: "part2-chapter-14.txt", expected: "Chapter 2" },
    { kind: "chapter", filename: "chapter-100-restored.md", expected: "Chapter 100" },
    { kind: "scene", filename: "prologue.md", expected: "prologue" },
    { kind: "chapter", filename: "epilogue.txt", expected: "epilogue" },
    { kind: "chapter", filename: "notes.md.txt", expected: "notes.md" },
    { kind: "chapter", filename: "draft.rtf", expected: "draft.rtf" },
  ] as const)("$kind $filename is $expected", ({ kind, filename, expected }) => {
    expect(fallbackTitle(kind, filename)).toBe(expected);
  });
});
