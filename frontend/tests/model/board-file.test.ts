import { describe, expect, it } from "vitest";
import {
  BoardReader,
  isObject,
  optionalString,
  parseBoardObject,
  readBoolean,
  readChoice,
  readNonEmptyString,
  readNumber,
  readString,
  serializeBoard,
  type KeyOrder,
} from "../../src/model/board-file";

describe("parseBoardObject", () => {
  it.each([
    { text: '{"a": 1}', expected: { a: 1 } },
    { text: "{}", expected: {} },
    { text: "[1, 2]", expected: null },
    { text: "null", expected: null },
    { text: '"text"', expected: null },
    { text: "12", expected: null },
    { text: "", expected: null },
    { text: "{not json", expected: null },
  ])("$text", ({ text, expected }) => {
    expect(parseBoardObject(text)).toEqual(expected);
  });
});

describe("isObject", () => {
  it.each([
    { value: {}, expected: true },
    { value: [], expected: false },
    { value: null, expected: false },
    { value: "x", expected: false },
    { value: 3, expected: false },
  ])("$value", ({ value, expected }) => {
    expect(isObject(value)).toBe(expected);
  });
});

describe("field readers take the right type or fall back", () => {
  const from = {
    text: "hello",
    empty: "",
    number: 4.5,
    numberText: "7",
    infinite: Number.POSITIVE_INFINITY,
    yes: true,
    nil: null,
    list: ["a", 1, "b", null, { c: 1 }],
    object: { x: 1 },
  };
  it.each([
    { name: "string", read: () => readString(from, "text"), expected: "hello" },
    { name: "string from a number", read: () => readString(from, "number"), expected: "" },
    { name: "string missing, given fallback", read: () => readString(from, "missing", "dflt"), expected: "dflt" },
    { name: "string from null", read: () => readString(from, "nil"), expected: "" },
    { name: "optional string", read: () => optionalString(from, "empty"), expected: "" },
    { name: "optional string from an object", read: () => optionalString(from, "object"), expected: undefined },
    { name: "non-empty string", read: () => readNonEmptyString(from, "text", "d"), expected: "hello" },
    { name: "non-empty string, empty", read: () => readNonEmptyString(from, "empty", "d"), expected: "d" },
    { name: "choice", read: () => readChoice(from, "text", ["hi", "hello"], "hi"), expected: "hello" },
    { name: "choice not listed", read: () => readChoice(from, "empty", ["dark", "green"], "green"), expected: "green" },
    { name: "choice of the empty text", read: () => readChoice(from, "empty", ["", "dark"], "dark"), expected: "" },
    { name: "number", read: () => readNumber(from, "number", 1), expected: 4.5 },
    { name: "number written as text", read: () => readNumber(from, "numberText", 1), expected: 1 },
    { name: "infinite number", read: () => readNumber(from, "infinite", 10), expected: 10 },
    { name: "boolean", read: () => readBoolean(from, "yes", false), expected: true },
    { name: "boolean from text", read: () => readBoolean(from, "text", false), expected: false },
    { name: "string list keeps strings", read: () => new BoardReader().strings(from, "list"), expected: ["a", "b"] },
    { name: "string list from no array", read: () => new BoardReader().strings(from, "object"), expected: [] },
  ])("$name", ({ read, expected }) => {
    expect(read()).toEqual(expected);
  });

  it("a list gives each element with its position and drops nulls", () => {
    const reader = new BoardReader();
    const read = reader.list(from, "list", (element, index) => (typeof element === "string" ? `${index}:${element}` : null));
    expect(read).toEqual(["0:a", "2:b"]);
    expect(reader.list(from, "text", () => 1)).toEqual([]);
  });

  it("a list of objects sees only object elements", () => {
    const seen: unknown[] = [];
    const read = new BoardReader().objects(from, "list", (element, index) => {
      seen.push(element);
      return index;
    });
    expect(seen).toEqual([{ c: 1 }]);
    expect(read).toEqual([4]);
  });
});

interface Arm {
  id: string;
  file: string;
}
interface Card {
  id: string;
  title: string;
  arms: Arm[];
  members: string[];
}
interface Board {
  name: string;
  cards: Card[];
  main: Arm;
}

const armOrder: KeyOrder<Arm> = ["id", "file"];
const boardOrder: KeyOrder<Board> = ["name", ["cards", ["id", "title", ["arms", armOrder], "members"]], ["main", armOrder]];

describe("serializeBoard", () => {
  it("writes version 1 first, the fixed key order, two spaces and one line feed", () => {
    // Keys given in a scrambled order, with one the format does not know.
    const board = {
      main: { file: "m.md", id: "m" },
      cards: [{ members: ["x"], arms: [{ file: "s.md", id: "a", stray: true }], title: "T", id: "c" }],
      name: "Plan",
      version: 7,
    };
    expect(serializeBoard(board, boardOrder)).toBe(
      [
        "{",
        '  "version": 1,',
        '  "name": "Plan",',
        '  "cards": [',
        "    {",
        '      "id": "c",',
        '      "title": "T",',
        '      "arms": [',
        "        {",
        '          "id": "a",',
        '          "file": "s.md"',
        "        }",
        "      ],",
        '      "members": [',
        '        "x"',
        "      ]",
        "    }",
        "  ],",
        '  "main": {',
        '    "id": "m",',
        '    "file": "m.md"',
        "  }",
        "}",
        "",
      ].join("\n"),
    );
  });

  it("writes empty lists and texts as such", () => {
    expect(serializeBoard({ name: "", cards: [], main: { id: "", file: "" } }, boardOrder)).toBe(
      '{\n  "version": 1,\n  "name": "",\n  "cards": [],\n  "main": {\n    "id": "",\n    "file": ""\n  }\n}\n',
    );
  });

  it("reads back what it wrote", () => {
    const board: Board = {
      name: "Line\nbreak “quoted”",
      cards: [{ id: "1", title: "", arms: [], members: ["2", "3"] }],
      main: { id: "a", file: "f" },
    };
    const read = parseBoardObject(serializeBoard(board, boardOrder));
    expect(read).toEqual({ version: 1, ...board });
  });
});
