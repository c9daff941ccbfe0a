// The replace preview's boxes: what the writer unticks is what the replace is told to leave.
import { describe, expect, it } from "vitest";
import {
  documentBox,
  everyMatch,
  isMatchTicked,
  replaceChoices,
  ticked,
  toggleDocument,
  toggleMatch,
  type PreviewedDocument,
  type ReplaceSelection,
} from "../../src/search/replace-selection";

const doc = (filename: string, listed: number, count = listed): PreviewedDocument => ({
  kind: filename.startsWith("scene") ? "scene" : "chapter",
  filename,
  stamp: `stamp-${filename}`,
  matches: Array.from({ length: listed }, () => null),
  count,
});

const one = doc("chapter-01.md", 3);
const two = doc("chapter-02.md", 1);
const scene = doc("scene-1.md", 2);
// Lists only its first 2 matches of 5.
const long = doc("chapter-03.md", 2, 5);
const documents = [one, two, scene, long];

type Step = ["document", PreviewedDocument] | ["match", PreviewedDocument, number];

function after(steps: Step[]): ReplaceSelection {
  return steps.reduce<ReplaceSelection>(
    (selection, step) => (step[0] === "document" ? toggleDocument(selection, step[1]) : toggleMatch(selection, step[1], step[2])),
    everyMatch,
  );
}

const choice = (of: PreviewedDocument, skip: number[] = []) => ({ kind: of.kind, filename: of.filename, stamp: of.stamp, skip });

describe("the replace preview's selection", () => {
  it.each<[string, Step[], ReturnType<typeof choice>[], { matches: number; documents: number }]>([
    ["everything, as first shown", [], [choice(one), choice(two), choice(scene), choice(long)], { matches: 11, documents: 4 }],
    ["a document unticked is left out", [["document", two]], [choice(one), choice(scene), choice(long)], { matches: 10, documents: 3 }],
    ["an unticked hit is skipped by its place", [["match", one, 2], ["match", one, 0]], [choice(one, [0, 2]), choice(two), choice(scene), choice(long)], { matches: 9, documents: 4 }],
    ["a hit ticked again is replaced again", [["match", one, 1], ["match", one, 1]], [choice(one), choice(two), choice(scene), choice(long)], { matches: 11, documents: 4 }],
    ["every hit unticked leaves the document out", [["match", scene, 0], ["match", scene, 1]], [choice(one), choice(two), choice(long)], { matches: 9, documents: 3 }],
    ["a partly ticked document unticks whole", [["match", one, 0], ["document", one]], [choice(two), choice(scene), choice(long)], { matches: 8, documents: 3 }],
    ["an unticked document ticks whole again", [["match", one, 0], ["document", one], ["document", one]], [choice(one), choice(two), choice(scene), choice(long)], { matches: 11, documents: 4 }],
    ["one hit ticked in an unticked document goes alone", [["document", one], ["match", one, 1]], [choice(one, [0, 2]), choice(two), choice(scene), choice(long)], { matches: 9, documents: 4 }],
    ["the matches past the listed ones follow their document", [["match", long, 0], ["match", long, 1]], [choice(one), choice(two), choice(scene), choice(long, [0, 1])], { matches: 9, documents: 4 }],
    ["nothing ticked sends nothing", documents.map((held): Step => ["document", held]), [], { matches: 0, documents: 0 }],
  ])("%s", (_, steps, choices, counts) => {
    const selection = after(steps);
    expect(replaceChoices(documents, selection)).toEqual(choices);
    expect(ticked(documents, selection)).toEqual(counts);
  });

  it.each<[string, Step[], "ticked" | "partly" | "unticked", boolean[]]>([
    ["as first shown", [], "ticked", [true, true, true]],
    ["one hit unticked", [["match", one, 1]], "partly", [true, false, true]],
    ["unticked whole", [["document", one]], "unticked", [false, false, false]],
    ["every hit unticked", [["match", one, 0], ["match", one, 1], ["match", one, 2]], "unticked", [false, false, false]],
  ])("shows a document %s", (_, steps, box, matches) => {
    const selection = after(steps);
    expect(documentBox(selection, one)).toBe(box);
    expect(one.matches.map((__, at) => isMatchTicked(selection, one, at))).toEqual(matches);
  });
});
