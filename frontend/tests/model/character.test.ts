import { describe, expect, it } from "vitest";
import {
  characterName,
  emptyCharacter,
  insertCharacterItem,
  isCharacterEmpty,
  newAttribute,
  parseCharacter,
  scaleFraction,
  serializeCharacter,
  swapWithNeighbour,
  type CharacterRecord,
} from "../../src/model/character";

const attr = { id: "a1", label: "Age", type: "scale" as const, value: "7", min: 1, max: 10 };
const beat = { id: "b1", text: "hopeful", outlineId: "n1" };
const full: CharacterRecord = {
  name: "Kaylee",
  pronunciation: "KAY-lee",
  role: "Mechanic",
  bio: "Line one\nline two",
  attrs: [attr],
  arc: [beat],
};

describe("parseCharacter", () => {
  it.each([
    { name: "not JSON", text: "nope", expected: emptyCharacter() },
    { name: "an array", text: "[]", expected: emptyCharacter() },
    { name: "the empty object", text: "{}", expected: emptyCharacter() },
    { name: "a full sheet", text: JSON.stringify(full), expected: full },
    {
      name: "wrong types fall back and items without ids go",
      text: JSON.stringify({
        version: 9,
        name: 3,
        role: "Pilot",
        bio: null,
        attrs: [
          { id: "x", label: 1, type: "Scale", value: 5, min: "2", max: Infinity },
          { label: "no id" },
          "text",
          { id: "y", type: "scale", min: -3, max: 3.5 },
        ],
        arc: { id: "not a list" },
        extra: "dropped",
      }),
      expected: {
        ...emptyCharacter(),
        role: "Pilot",
        attrs: [
          { id: "x", label: "", type: "text", value: "", min: 1, max: 10 },
          { id: "y", label: "", type: "scale", value: "", min: -3, max: 3.5 },
        ],
      },
    },
    {
      name: "beats keep string fields only",
      text: JSON.stringify({ arc: [{ id: "b", text: 1, outlineId: "n" }, { text: "no id" }] }),
      expected: { ...emptyCharacter(), arc: [{ id: "b", text: "", outlineId: "n" }] },
    },
  ])("$name", ({ text, expected }) => {
    expect(parseCharacter(text)).toEqual(expected);
  });
});

describe("serializeCharacter", () => {
  it("writes version first, the keys in order, two spaces and one line feed", () => {
    expect(serializeCharacter({ ...emptyCharacter(), attrs: [newAttribute("a")] })).toBe(
      `{
  "version": 1,
  "name": "",
  "pronunciation": "",
  "role": "",
  "bio": "",
  "attrs": [
    {
      "id": "a",
      "label": "",
      "type": "text",
      "value": "",
      "min": 1,
      "max": 10
    }
  ],
  "arc": []
}
`,
    );
  });

  it("reads back what it wrote", () => {
    expect(parseCharacter(serializeCharacter(full))).toEqual(full);
  });
});

describe("isCharacterEmpty", () => {
  it.each([
    { name: "empty", record: emptyCharacter(), expected: true },
    { name: "only spaces", record: { ...emptyCharacter(), name: "  ", bio: "\n\t" }, expected: true },
    { name: "a pronunciation", record: { ...emptyCharacter(), pronunciation: "x" }, expected: false },
    { name: "an attribute", record: { ...emptyCharacter(), attrs: [newAttribute("a")] }, expected: false },
    { name: "a beat", record: { ...emptyCharacter(), arc: [beat] }, expected: false },
  ])("$name", ({ record, expected }) => {
    expect(isCharacterEmpty(record)).toBe(expected);
  });
});

describe("scaleFraction", () => {
  it.each([
    { value: "", min: 1, max: 10, expected: null },
    { value: "  ", min: 1, max: 10, expected: null },
    { value: "high", min: 1, max: 10, expected: null },
    { value: "5", min: 3, max: 3, expected: null },
    { value: "5", min: 4, max: 2, expected: null },
    { value: "1", min: 1, max: 10, expected: 0 },
    { value: " 5.5 ", min: 1, max: 10, expected: 0.5 },
    { value: "12", min: 1, max: 10, expected: 1 },
    { value: "-4", min: 1, max: 10, expected: 0 },
    { value: "0", min: -10, max: 10, expected: 0.5 },
  ])("$value on $min…$max", ({ value, min, max, expected }) => {
    expect(scaleFraction({ value, min, max })).toBe(expected);
  });
});

describe("characterName", () => {
  it.each([
    { name: " Ann ", file: "character-01.json", expected: "Ann" },
    { name: "   ", file: "character-02.json", expected: "character-02" },
    { name: "", file: "hero.json", expected: "hero" },
  ])("$name / $file", ({ name, file, expected }) => {
    expect(characterName(name, file)).toBe(expected);
  });
});

describe("swapWithNeighbour", () => {
  it.each([
    { index: 1, step: -1, expected: ["b", "a", "c"] },
    { index: 1, step: 1, expected: ["a", "c", "b"] },
    { index: 0, step: -1, expected: ["a", "b", "c"] },
    { index: 2, step: 1, expected: ["a", "b", "c"] },
  ] as const)("$index by $step", ({ index, step, expected }) => {
    expect(swapWithNeighbour(["a", "b", "c"], index, step)).toEqual(expected);
  });
});

describe("insertCharacterItem", () => {
  const five = { ...emptyCharacter(), arc: ["1", "2", "3", "4", "5"].map((id) => ({ id, text: id, outlineId: "" })) };
  it.each([
    { name: "a beat back third", record: five, index: 2, expected: ["1", "2", "x", "3", "4", "5"] },
    { name: "a beat past the end goes last", record: { ...five, arc: five.arc.slice(0, 1) }, index: 2, expected: ["1", "x"] },
  ])("$name", ({ record, index, expected }) => {
    const back = insertCharacterItem(record, "char-arc", index, { id: "x", text: "lost" });
    expect(back.arc.map((b) => b.id)).toEqual(expected);
  });

  it("puts an attribute back read leniently", () => {
    const back = insertCharacterItem(full, "char-attr", 0, { id: "z", min: "3" });
    expect(back.attrs).toEqual([{ ...newAttribute("z") }, attr]);
  });

  it.each([{ item: null }, { item: { text: "no id" } }, { item: [1] }])("refuses a damaged item $item", ({ item }) => {
    expect(() => insertCharacterItem(full, "char-arc", 0, item)).toThrow("damaged");
  });
});
