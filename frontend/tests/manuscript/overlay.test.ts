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
  it("keeps the keys of lines before and after a change, and makes keys unique", () => {
    const keys = new LineKeys();
    const first = keys.keysFor(["a\n", "b\n", "b\n", "c"]);
    expect(new Set(first).size).toBe(4);
    // A line inserted at the top, one changed in the middle.
    const second = keys.keysFor(["new\n", "a\n", "b\n", "B\n", "c"]);
    expect(second[4]).toBe(first[3]);
    expect(second[3]).not.toBe(first[2]);
    expect(new Set(second).size).toBe(5);
    // Typing in the last line keeps all the others.
    const third = keys.keysFor(["new\n", "a\n", "b\n", "B\n", "cd"]);
    expect(third.slice(0, 4)).toEqual(second.slice(0, 4));
    expect(new Set(third).size).toBe(5);
  });
});
