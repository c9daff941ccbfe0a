import { describe, expect, it } from "vitest";
import { applyEdit } from "../../src/model/text-edit";
import {
  bodyKeyEdit,
  glyphForDepth,
  toggleBold,
  toggleBullet,
  type KeyPress,
} from "../../src/sections/worldbuilding/bullet-rules";
import type { TextEdit } from "../../src/model/text-edit";

// Texts are written with the selection marked: "|" for a caret, "[" and "]"
// around a selected stretch.
function unmark(marked: string): { text: string; start: number; end: number } {
  const caret = marked.indexOf("|");
  if (caret >= 0) return { text: marked.replace("|", ""), start: caret, end: caret };
  const start = marked.indexOf("[");
  const end = marked.indexOf("]") - 1;
  return { text: marked.replace("[", "").replace("]", ""), start, end };
}

function mark(text: string, start: number, end: number): string {
  if (start === end) return text.slice(0, start) + "|" + text.slice(start);
  return text.slice(0, start) + "[" + text.slice(start, end) + "]" + text.slice(end);
}

function result(marked: string, rule: (text: string, start: number, end: number) => TextEdit | null): string | null {
  const { text, start, end } = unmark(marked);
  const edit = rule(text, start, end);
  return edit && mark(applyEdit(text, edit), edit.selectionStart, edit.selectionEnd);
}

const press = (key: string, more: Partial<KeyPress> = {}): KeyPress => ({ key, shift: false, mod: false, alt: false, ...more });
const byKey = (key: KeyPress) => (text: string, start: number, end: number) => bodyKeyEdit(text, start, end, key);

describe("glyph by depth", () => {
  it.each([
    [0, "•"],
    [1, "▪"],
    [2, "★"],
    [3, "•"],
    [4, "▪"],
    [5, "★"],
  ])("depth %i is %s", (depth, glyph) => expect(glyphForDepth(depth)).toBe(glyph));
});

describe("bold toggle", () => {
  it.each([
    { name: "caret in an empty body", before: "|", after: "**|**" },
    { name: "caret inside a word", before: "dr|ake", after: "dr**|**ake" },
    { name: "selection that is a bold span", before: "a [**fire**] b", after: "a [fire] b" },
    { name: "bold span across lines", before: "[**one\ntwo**]", after: "[one\ntwo]" },
    { name: "selection inside a bold span", before: "a **[fire]** b", after: "a [fire] b" },
    { name: "plain selection", before: "a [fire] b", after: "a **[fire]** b" },
    { name: "only the pairs selected is not a span", before: "[****]", after: "**[****]**" },
    { name: "pair only before", before: "**[fire] b", after: "****[fire]** b" },
  ])("$name", ({ before, after }) => {
    expect(result(before, toggleBold)).toBe(after);
  });

  it.each([
    { key: press("b", { mod: true }) },
    { key: press("B", { mod: true, shift: true }) },
  ])("Ctrl/Cmd with $key.key", ({ key }) => {
    expect(result("a [x] b", byKey(key))).toBe("a **[x]** b");
  });
});

describe("Enter", () => {
  const enter = byKey(press("Enter"));
  it.each([
    { name: "continues a bullet at its depth", before: "    ▪ word|", after: "    ▪ word\n    ▪ |" },
    { name: "ends the list on an empty bullet", before: "    ▪ word\n    ▪ |", after: "    ▪ word\n|" },
    { name: "ends the list on a blank bullet", before: "• a\n•   |\nnext", after: "• a\n|\nnext" },
    { name: "ends the list on a bare glyph", before: "• a\n★|", after: "• a\n|" },
    { name: "hand-made two-space bullet has depth 0", before: "  • x|", after: "  • x\n  • |" },
    { name: "writes the depth's glyph, not the line's", before: "★ star|", after: "★ star\n• |" },
    { name: "splits a bullet item", before: "• fire|water", after: "• fire\n• |water" },
    { name: "continues a plain line's indentation", before: "   plain|", after: "   plain\n   |" },
    { name: "plain unindented line", before: "plain|", after: "plain\n|" },
    { name: "replaces the selection", before: "• a[bc]d", after: "• a\n• |d" },
    { name: "word, space, glyph is no bullet", before: "word •|", after: "word •\n|" },
    { name: "glyph without space before its text is no bullet", before: "•x|", after: "•x\n|" },
  ])("$name", ({ before, after }) => {
    expect(result(before, enter)).toBe(after);
  });

  it("pressed twice at the end of an indented bullet continues, then clears", () => {
    const once = result("    ▪ word|", enter) ?? "";
    expect(result(once, enter)).toBe("    ▪ word\n|");
  });

  it.each([press("Enter", { shift: true }), press("Enter", { alt: true })])("keeps its usual meaning with %o", (key) => {
    expect(result("• a|", byKey(key))).toBeNull();
  });
});

describe("Tab and Shift+Tab", () => {
  const tab = byKey(press("Tab"));
  const shiftTab = byKey(press("Tab", { shift: true }));
  it.each([
    { name: "indents a bullet, caret follows", rule: tab, before: "• fi|re", after: "    ▪ fi|re" },
    { name: "two-space bullet becomes six and ▪", rule: tab, before: "  • x|", after: "      ▪ x|" },
    { name: "third level is a star", rule: tab, before: "    ▪ x|", after: "        ★ x|" },
    {
      name: "only the bullet of three selected lines, all three selected",
      rule: tab,
      before: "pl[ain\n• mid\ntai]l",
      after: "[plain\n    ▪ mid\ntail]",
    },
    { name: "outdents, glyph follows the depth", rule: shiftTab, before: "        ★ x|", after: "    ▪ x|" },
    { name: "outdent stops at zero", rule: shiftTab, before: "  • x|", after: "• x|" },
    { name: "caret not before the line's start", rule: shiftTab, before: "  |• x", after: "|• x" },
    { name: "bare glyph gains its space", rule: tab, before: "•|", after: "    ▪ |" },
    { name: "lines outside the selection stay", rule: tab, before: "• a\n• b|\n• c", after: "• a\n    ▪ b|\n• c" },
  ])("$name", ({ rule, before, after }) => {
    expect(result(before, rule)).toBe(after);
  });

  it.each([
    { rule: tab, before: "plain|" },
    { rule: shiftTab, before: "[one\ntwo]" },
  ])("no bullet among the lines of $before leaves the key alone", ({ rule, before }) => {
    expect(result(before, rule)).toBeNull();
  });
});

describe("Backspace", () => {
  const backspace = byKey(press("Backspace"));
  it.each([
    { name: "just after an unindented prefix drops it", before: "• |item", after: "|item" },
    { name: "eight spaces go to four with ▪", before: "        ★ |item", after: "    ▪ |item" },
    { name: "four spaces go to none with •", before: "    ▪ |x", after: "• |x" },
    { name: "inside the prefix counts", before: "    |▪ x", after: "• |x" },
    { name: "prefix without its space", before: "a\n•|", after: "a\n|" },
    { name: "two-space bullet is dropped", before: "  • |x", after: "|x" },
  ])("$name", ({ before, after }) => {
    expect(result(before, backspace)).toBe(after);
  });

  it.each([
    { name: "inside the item", before: "• i|tem" },
    { name: "with a selection", before: "• [it]em" },
    { name: "on a plain line", before: "  |plain" },
  ])("behaves as usual $name", ({ before }) => {
    expect(result(before, backspace)).toBeNull();
  });
});

describe("bullet toggle", () => {
  it.each([
    { name: "plain line gains a bullet", before: "fi|re", after: "• fire|" },
    { name: "indented line gains the glyph of its depth", before: "    wa|ter", after: "    ▪ water|" },
    { name: "bullet line becomes its item", before: "    ▪ wa|ter", after: "water|" },
    { name: "empty line", before: "a\n|\nb", after: "a\n• |\nb" },
  ])("$name", ({ before, after }) => {
    expect(result(before, (text, start) => toggleBullet(text, start))).toBe(after);
  });
});

it("other keys keep their meaning", () => {
  expect(result("• a|", byKey(press("a")))).toBeNull();
  expect(result("• a|", byKey(press("c", { mod: true })))).toBeNull();
});
