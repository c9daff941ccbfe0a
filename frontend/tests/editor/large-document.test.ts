import { describe, expect, it } from "vitest";
import { EDITABLE_BYTES, PREVIEW_CHARACTERS, documentPreview, isTooLargeToEdit } from "../../src/editor/large-document";

describe("isTooLargeToEdit", () => {
  it.each([
    { name: "a short chapter", text: "# One\n\nText", large: false },
    { name: "ASCII at the limit", text: "a".repeat(EDITABLE_BYTES), large: false },
    { name: "ASCII a byte over", text: "a".repeat(EDITABLE_BYTES + 1), large: true },
    { name: "three-byte characters just under", text: "€".repeat(EDITABLE_BYTES / 4), large: false },
    { name: "three-byte characters over in bytes, not in length", text: "€".repeat(EDITABLE_BYTES / 3 + 1), large: true },
    { name: "pairs of four bytes over", text: "😀".repeat(EDITABLE_BYTES / 4 + 1), large: true },
  ])("$name: $large", ({ text, large }) => {
    expect(isTooLargeToEdit(text)).toBe(large);
  });
});

describe("documentPreview", () => {
  it.each([
    { name: "a whole short document", text: "# Storm\n\nIt rained.", format: "md" as const, title: "Storm", beginning: "It rained." },
    { name: "a plain-text title line", text: "Storm\n\nIt rained.", format: "txt" as const, title: "Storm", beginning: "It rained." },
    {
      name: "only the beginning of a long body",
      text: "# Long\n\n" + "w".repeat(2 * PREVIEW_CHARACTERS),
      format: "md" as const,
      title: "Long",
      beginning: "w".repeat(PREVIEW_CHARACTERS - 8) + "…",
    },
    {
      name: "a character never cut in two",
      text: "a".repeat(PREVIEW_CHARACTERS - 1) + "😀" + "b",
      format: "txt" as const,
      title: "a".repeat(PREVIEW_CHARACTERS - 1),
      beginning: "…",
    },
  ])("$name", ({ text, format, title, beginning }) => {
    expect(documentPreview(text, format)).toEqual({ title, beginning });
  });
});
