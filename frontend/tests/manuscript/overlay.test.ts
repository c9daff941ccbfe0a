import { describe, expect, it } from "vitest";
import { LineKeys, overlayLines, type OverlayLine } from "../../src/sections/manuscript/editor/overlay";

// Lines written as text: a segment as its text in brackets with a mark for its
// class (+ active, - dim, nothing for a plain "seg"), the caret marker as | (or
// ‖ when it holds a word joiner), and text without class bare.
function draw(lines: OverlayLine[]): string[] {
  return lines.map((line) =>
    line.pieces
      .map((piece) => {
        if ("marker" in piece) return piece.marker === "\u2060" ? "‖" : "|";
        const text = piece.text.replace(/\n/g, "⏎").replace(/\u200B/g, "∅");
        if (piece.className === "") return text;
        const mark = piece.className.includes("active") ? "+" : piece.className.includes("dim") ? "-" : "";
        return `[${mark}${text}]`;
      })
      .join(""),
  );
}

describe("overlayLines", () => {
  it.each([
    {
      name: "no aid: one run per line, then the zero-width space",
      body: "One. Two.\nThree",
      caret: 0,
      aids: { dimming: false, typewriter: false },
      expected: ["One. Two.⏎", "Three[∅]"],
    },
    {
      name: "dimming fades all but the caret's sentence",
      body: "One. Two. Three",
      caret: 6,
      aids: { dimming: true, typewriter: false },
      expected: ["[-One. ][+Two. ][-Three][∅]"],
    },
    {
      name: "typewriter alone: plain segments and the marker in the caret's one",
      body: "One. Two.",
      caret: 7,
      aids: { dimming: false, typewriter: true },
      expected: ["[One. ][Tw]|[o.][∅]"],
    },
    {
      name: "a segment running over a line feed is cut at the line",
      body: "A line\n  next. End",
      caret: 0,
      aids: { dimming: true, typewriter: true },
      expected: ["|[+A line⏎]", "[+  ][-next. ][-End][∅]"],
    },
    {
      name: "the empty text: a word joiner marker",
      body: "",
      caret: 0,
      aids: { dimming: true, typewriter: true },
      expected: ["‖[∅]"],
    },
    {
      name: "caret on the empty last line after a line feed",
      body: "Hi.\n",
      caret: 4,
      aids: { dimming: true, typewriter: true },
      expected: ["[+Hi.⏎]", "‖[∅]"],
    },
    {
      name: "caret on an empty line between paragraphs",
      body: "End.\n\nNew",
      caret: 5,
      aids: { dimming: true, typewriter: true },
      expected: ["[-End.⏎]", "‖[+⏎]", "[-New][∅]"],
    },
    {
      name: "caret at the end of a line before its line feed",
      body: "Ab\ncd",
      caret: 2,
      aids: { dimming: false, typewriter: true },
      expected: ["[Ab]|[⏎]", "[cd][∅]"],
    },
    {
      name: "caret at the end of trailing space",
      body: "One two.  ",
      caret: 10,
      aids: { dimming: true, typewriter: true },
      expected: ["[+One two.  ]|[∅]"],
    },
  ])("$name", ({ body, caret, aids, expected }) => {
    expect(draw(overlayLines(body, caret, aids))).toEqual(expected);
  });

});

describe("LineKeys", () => {
  it.each([
    { name: "typing in a line keeps every key", before: ["a\n", "b\n", "c"], after: ["a\n", "bx\n", "c"], kept: [0, 1, 2] },
    { name: "a new line takes a new key", before: ["a\n", "b\n", "c"], after: ["a\n", "b\n", "\n", "c"], kept: [0, 1, null, 2] },
    { name: "a split line keeps its key for its first part", before: ["a\n", "bc\n", "d"], after: ["a\n", "b\n", "c\n", "d"], kept: [0, 1, null, 2] },
    { name: "a joined line keeps the first key", before: ["a\n", "b\n", "c\n", "d"], after: ["a\n", "bc\n", "d"], kept: [0, 1, 3] },
    { name: "equal lines keep their own keys", before: ["\n", "\n", "x"], after: ["\n", "\n", "\n", "x"], kept: [0, 1, null, 2] },
    { name: "a line inserted at the top", before: ["a\n", "b"], after: ["new\n", "a\n", "b"], kept: [null, 0, 1] },
  ])("$name", ({ before, after, kept }) => {
    const keys = new LineKeys();
    const first = keys.keysFor(before);
    const second = keys.keysFor(after);
    expect(new Set(second).size).toBe(second.length);
    second.forEach((key, i) => {
      const old = kept[i];
      if (old === null || old === undefined) expect(first).not.toContain(key);
      else expect(key).toBe(first[old]);
    });
  });
});
