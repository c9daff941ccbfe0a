import { describe, expect, it } from "vitest";
import { applyEdit, type Replacement } from "../../src/model/text-edit";
import {
  commonPrefix,
  lineSpans,
  MAX_CHUNK_LINES as MAX,
  commonSuffix,
  OverlayModel,
  type OverlayDrawing,
  pieceFade,
  type OverlayLine,
  type OverlayOptions,
  resplitSentences,
} from "../../src/editor/overlay";
import { splitSentences } from "../../src/editor/sentences";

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

/** Every line of a drawing. */
const allLines = (drawing: OverlayDrawing) => drawing.keys.map((_, i) => drawing.line(i));

/** The overlay's lines as drawn afresh. */
const overlayLines = (body: string, caret: number, aids: OverlayOptions) => allLines(new OverlayModel().update(body, caret, aids));

describe("drawing afresh", () => {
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

describe("OverlayModel keys", () => {
  const plain = { dimming: false, typewriter: false };
  it.each([
    { name: "typing in a line keeps every key", before: "a\nb\nc", after: "a\nbx\nc", kept: [0, 1, 2] },
    { name: "a new line: one new key", before: "a\nb\nc", after: "a\nb\n\nc", kept: [0, 1, 2, null] },
    { name: "a split line keeps its key for its first part", before: "a\nbc\nd", after: "a\nb\nc\nd", kept: [0, 1, null, 2] },
    { name: "a joined line keeps the first key", before: "a\nb\nc\nd", after: "a\nbc\nd", kept: [0, 1, 3] },
    { name: "a line inserted at the top", before: "a\nb", after: "new\na\nb", kept: [0, null, 1] },
    { name: "a caret move keeps every key", before: "a\nb", after: "a\nb", kept: [0, 1] },
  ])("$name", ({ before, after, kept }) => {
    const model = new OverlayModel();
    const first = model.update(before, 0, plain).keys;
    const second = model.update(after, 0, plain).keys;
    expect(new Set(second).size).toBe(second.length);
    second.forEach((key, i) => {
      const old = kept[i];
      if (old === null || old === undefined) expect(first).not.toContain(key);
      else expect(key).toBe(first[old]);
    });
  });
});

// A small deterministic generator of edits in text rich in the characters the
// segment rules care about.
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}
const ALPHABET = ["a", "b", " ", " ", ".", "!", "?", "\n", "\n", "\t", '"', "\u201D", ")", "\u00A0", "x"];

function randomEdit(text: string, next: () => number): Replacement {
  const from = Math.floor(next() * (text.length + 1));
  const to = Math.min(text.length, from + (next() < 0.4 ? Math.floor(next() * 4) : 0));
  let insert = "";
  const length = next() < 0.3 ? 0 : 1 + Math.floor(next() * (next() < 0.1 ? 12 : 2));
  for (let i = 0; i < length; i++) insert += ALPHABET[Math.floor(next() * ALPHABET.length)];
  return { from, to, insert };
}

function edit(text: string, next: () => number): string {
  return applyEdit(text, randomEdit(text, next));
}

describe("incremental drawing matches drawing afresh", () => {
  it.each<OverlayOptions>([
    { dimming: true, typewriter: true },
    { dimming: true, typewriter: false },
    { dimming: false, typewriter: true },
    { dimming: false, typewriter: false },
  ])("dimming $dimming, typewriter $typewriter", (options) => {
    const next = random(options.dimming ? (options.typewriter ? 1 : 2) : options.typewriter ? 3 : 4);
    const model = new OverlayModel();
    let text = "";
    let previousText = "";
    let previousKeys: number[] = [];
    for (let step = 0; step < 3000; step++) {
      const reset = step % 500 === 0;
      if (reset) text = "";
      // Half the edits are told to the model, the others it finds itself.
      let change: Replacement | null = null;
      if (next() < 0.8) {
        const made = randomEdit(text, next);
        text = applyEdit(text, made);
        if (!reset && next() < 0.5) change = made;
      }
      const caret = Math.floor(next() * (text.length + 2));
      const drawing = model.update(text, caret, options, change);
      const { keys } = drawing;
      // Lines are made when asked for: some steps ask for a few, leaving the
      // others to be made in a later drawing.
      const afresh = overlayLines(text, caret, options);
      const asked = next() < 0.5 ? keys.map((_, i) => i) : keys.flatMap((_, i) => (next() < 0.3 ? [i] : []));
      for (const i of asked) {
        expect(drawing.line(i), `step ${step}: ${JSON.stringify(text)} at ${caret}, line ${i}`).toEqual(afresh[i]);
      }
      expect(new Set(keys).size).toBe(keys.length);
      if (step > 0 && previousText === text) expect(keys).toEqual(previousKeys);
      previousText = text;
      previousKeys = keys;
    }
  });

  it("resplitting gives the segments of splitting afresh", () => {
    const next = random(7);
    let text = "";
    let segments = splitSentences(text);
    for (let step = 0; step < 5000; step++) {
      if (step % 400 === 0) text = "";
      const after = edit(text, next);
      const prefix = commonPrefix(text, after);
      const suffix = commonSuffix(text, after, Math.min(text.length, after.length) - prefix);
      const resplit = resplitSentences(text, segments, after, prefix, suffix);
      expect(resplit.segments, JSON.stringify([text, after])).toEqual(splitSentences(after));
      text = after;
      segments = resplit.segments;
    }
  });

  it.each([
    { a: "", b: "", prefix: 0, suffix: 0 },
    { a: "abc", b: "abXc", prefix: 2, suffix: 1 },
    { a: "aaa", b: "aaaa", prefix: 3, suffix: 0 },
    { a: "x".repeat(1000) + "1" + "y".repeat(700), b: "x".repeat(1000) + "22" + "y".repeat(700), prefix: 1000, suffix: 700 },
  ])("common ends of $a.length and $b.length characters", ({ a, b, prefix, suffix }) => {
    expect(commonPrefix(a, b)).toBe(prefix);
    expect(commonSuffix(a, b, Math.min(a.length, b.length) - prefix)).toBe(suffix);
  });
});

describe("lineSpans", () => {
  const spans = (counts: number[], total: number) => lineSpans(counts, total).map(({ from, to }) => [from, to]);
  it.each([
    { name: "one block per field block", counts: [2, 3, 1], total: 6, expected: [[0, 2], [2, 5], [5, 6]] },
    { name: "lines left over go to the last block", counts: [2, 2], total: 7, expected: [[0, 2], [2, 7]] },
    { name: "counts beyond the lines are cut", counts: [4, 4, 4], total: 5, expected: [[0, 4], [4, 5]] },
    { name: "without counts, full blocks", counts: [], total: 2 * MAX + 5, expected: [[0, MAX], [MAX, 2 * MAX], [2 * MAX, 2 * MAX + 5]] },
    { name: "no lines, no blocks", counts: [], total: 0, expected: [] },
  ])("$name", ({ counts, total, expected }) => {
    expect(spans(counts, total)).toEqual(expected);
  });
});

describe("fades", () => {
  // The texts that fade in (+) and out (-) when the drawing goes from the
  // first body and caret to the second.
  function fading(before: string, caretBefore: number, after: string, caretAfter: number, aids: OverlayOptions): string[] {
    const model = new OverlayModel();
    model.update(before, caretBefore, aids);
    const drawing = model.update(after, caretAfter, aids);
    const { starts, fades } = drawing;
    const out: string[] = [];
    allLines(drawing).forEach((line, i) => {
      let at = starts[i] ?? 0;
      for (const piece of line.pieces) {
        if ("marker" in piece) continue;
        const direction = pieceFade(fades, at, at + piece.text.length, piece.className);
        if (direction) out.push(`${direction === "in" ? "+" : "-"}${piece.text}`);
        at += piece.text.length;
      }
    });
    return out;
  }
  const both = { dimming: true, typewriter: true };

  it.each([
    { name: "the caret moves to the next sentence", before: "One. Two. Three.", from: 2, after: "One. Two. Three.", to: 6, expected: ["-One. ", "+T", "+wo. "] },
    { name: "the caret moves to another line", before: "One.\nTwo.", from: 1, after: "One.\nTwo.", to: 9, expected: ["-One.\n", "+Two."] },
    { name: "typing inside the sentence", before: "One two. Three.", from: 3, after: "One x two. Three.", to: 5, expected: [] },
    {
      name: "a sentence ended in the middle of another: only the finished part fades",
      before: "One two. Three.",
      from: 3,
      after: "One. Go two. Three.",
      to: 5,
      expected: ["-One. "],
    },
    {
      name: "a sentence begun before a faded one lights it up",
      before: "One. said two.",
      from: 4,
      after: "One.N said two.",
      to: 5,
      expected: ["-One.", "+ said two."],
    },
    { name: "a new sentence typed at the end appears at once", before: "One. ", from: 5, after: "One. T", to: 6, expected: ["-One. "] },
    { name: "typing at the end of the text", before: "One. Two", from: 8, after: "One. Two t", to: 10, expected: [] },
    { name: "typing at the end of a sentence", before: "One. Two.", from: 3, after: "Ones. Two.", to: 4, expected: [] },
    { name: "the caret stays", before: "One. Two.", from: 6, after: "One. Two.", to: 7, expected: [] },
  ])("$name", ({ before, from, after, to, expected }) => {
    expect(fading(before, from, after, to, both)).toEqual(expected);
  });

  it("nothing fades without dimming, nor when drawn afresh", () => {
    expect(fading("One. Two.", 1, "One. Two.", 6, { dimming: false, typewriter: true })).toEqual([]);
    const first = new OverlayModel().update("One. Two.", 6, both);
    expect(first.fades).toBeNull();
  });
});
