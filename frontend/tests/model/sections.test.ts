import { describe, expect, it } from "vitest";
import {
  manuscriptTarget,
  parseManuscriptTarget,
  parseWorldTarget,
  worldTarget,
  type DocRef,
  type WorldTarget,
} from "../../src/model/sections";

describe("manuscript targets", () => {
  it.each([
    { target: "chapter:chapter-01.md", expected: { kind: "chapter", filename: "chapter-01.md" } },
    { target: "scene:scene-02.md", expected: { kind: "scene", filename: "scene-02.md" } },
    { target: "scene:odd:name.md", expected: { kind: "scene", filename: "odd:name.md" } },
    { target: "chapter:", expected: null },
    { target: "codex:entry-01.json", expected: null },
    { target: "chapter-01.md", expected: null },
    { target: "", expected: null },
    { target: null, expected: null },
  ])("$target", ({ target, expected }) => {
    expect(parseManuscriptTarget(target)).toEqual(expected);
  });

  it.each<DocRef>([
    { kind: "chapter", filename: "chapter-01.md" },
    { kind: "scene", filename: "a:b.txt" },
  ])("$kind $filename reads back as itself", (ref) => {
    expect(parseManuscriptTarget(manuscriptTarget(ref))).toEqual(ref);
  });
});

describe("world building targets", () => {
  it.each([
    { target: "codex:entry-01.json", expected: { tab: "codex", filename: "entry-01.json" } },
    { target: "atlas", expected: { tab: "atlas" } },
    { target: "codex:", expected: null },
    { target: "atlas:x", expected: null },
    { target: "entry-01.json", expected: null },
    { target: null, expected: null },
  ])("$target", ({ target, expected }) => {
    expect(parseWorldTarget(target)).toEqual(expected);
  });

  it.each<WorldTarget>([{ tab: "atlas" }, { tab: "codex", filename: "entry-07.json" }])(
    "$tab reads back as itself",
    (target) => {
      expect(parseWorldTarget(worldTarget(target))).toEqual(target);
    },
  );
});
