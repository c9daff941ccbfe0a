import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { countWords, countWordsAfterEdit, docFormat, joinDocument, splitDocument } from "../../src/model/document";
import { applyEdit } from "../../src/model/text-edit";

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

describe("countWordsAfterEdit", () => {
  // Every stretch of a short text replaced by each kind of insert: joining and
  // splitting words, at the ends of the text and around every kind of space.
  const text = "ab cd\u00a0 e\n\nf";
  const inserts = ["", "x", " ", "x y", "\n", "\u3000z"];
  it("matches a full count after every replacement", () => {
    for (let from = 0; from <= text.length; from++) {
      for (let to = from; to <= text.length; to++) {
        for (const insert of inserts) {
          const edit = { from, to, insert };
          const after = applyEdit(text, edit);
          const counted = countWordsAfterEdit(text, after, countWords(text), edit);
          expect(counted, JSON.stringify({ from, to, insert })).toBe(countWords(after));
        }
      }
    }
  });
});
