import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { countWords, docFormat, joinDocument, splitDocument } from "../../src/shared/document";

// The same table the backend's suite reads.
interface Cases {
  split: { name: string; format: string; text: string; title: string; body: string }[];
  join: { name: string; format: string; title: string; body: string; text: string }[];
  countWords: { name: string; text: string; count: number }[];
}
const cases = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../tests/cases/document_text.json", import.meta.url)), "utf8"),
) as Cases;

describe("splitDocument", () => {
  it.each(cases.split)("$name", ({ format, text, title, body }) => {
    expect(splitDocument(text, docFormat(format))).toEqual({ title, body });
  });
});

describe("joinDocument", () => {
  it.each(cases.join)("$name", ({ format, title, body, text }) => {
    expect(joinDocument(title, body, docFormat(format))).toBe(text);
  });

  it.each(cases.split.filter((c) => c.title !== "" && !c.text.includes("\r")))(
    "joins back what $name splits into",
    ({ format, title, body }) => {
      const f = docFormat(format);
      expect(splitDocument(joinDocument(title, body, f), f)).toEqual({ title, body });
    },
  );
});

describe("countWords", () => {
  it.each(cases.countWords)("$name", ({ text, count }) => {
    expect(countWords(text)).toBe(count);
  });
});
