import { describe, expect, it } from "vitest";
import { bodyBlocks, boldSpans } from "../../src/sections/worldbuilding/body-markup";

const plain = (text: string) => ({ text, bold: false });
const bold = (text: string) => ({ text, bold: true });

describe("bold spans", () => {
  it.each([
    { text: "no markup", spans: [plain("no markup")] },
    { text: "a **b** c", spans: [plain("a "), bold("b"), plain(" c")] },
    { text: "**a** and **b**", spans: [bold("a"), plain(" and "), bold("b")] },
    { text: "**a**b**", spans: [bold("a"), plain("b**")] },
    { text: "****", spans: [plain("****")] },
    { text: "*****", spans: [bold("*")] },
    { text: "**open", spans: [plain("**open")] },
    { text: "<b>tag</b>", spans: [plain("<b>tag</b>")] },
  ])("$text", ({ text, spans }) => {
    expect(boldSpans(text)).toEqual(spans);
  });
});

describe("body blocks", () => {
  it.each([
    { line: "• item", block: { kind: "bullet", depth: 0, glyph: "•", spans: [plain("item")] } },
    { line: "    ▪ **deep**", block: { kind: "bullet", depth: 1, glyph: "▪", spans: [bold("deep")] } },
    { line: "  • two spaces", block: { kind: "bullet", depth: 0, glyph: "•", spans: [plain("two spaces")] } },
    { line: "\t\t\t\t★x", block: { kind: "bullet", depth: 1, glyph: "★", spans: [plain("x")] } },
    { line: "•  two after", block: { kind: "bullet", depth: 0, glyph: "•", spans: [plain(" two after")] } },
    { line: "   ", block: { kind: "gap" } },
    { line: "", block: { kind: "gap" } },
    { line: "word •", block: { kind: "line", spans: [plain("word •")] } },
    { line: "  kept  spaces", block: { kind: "line", spans: [plain("  kept  spaces")] } },
  ])("$line", ({ line, block }) => {
    expect(bodyBlocks(line)).toEqual([block]);
  });

  it("one block per line", () => {
    expect(bodyBlocks("Rivers\n\n• Ash").map((block) => block.kind)).toEqual(["line", "gap", "bullet"]);
  });
});
