// How a codex body reads in view mode: one block per line, a bullet, a gap
// or a plain line, each made of plain and bold spans. The view builds
// elements from these; the text is never taken as markup of the page.

export interface Span {
  text: string;
  bold: boolean;
}

export type BodyBlock =
  | { kind: "bullet"; depth: number; glyph: string; spans: Span[] }
  | { kind: "gap" }
  | { kind: "line"; spans: Span[] };

// Looser than the editor's: any white space before the glyph, and any one
// white-space character (or none) after it.
const VIEW_BULLET = /^(\s*)([•▪★])\s?([^]*)$/;
const BOLD = /\*\*([^]+?)\*\*/g;

/** Plain text with each shortest `**…**` holding at least one character made bold. */
export function boldSpans(text: string): Span[] {
  const spans: Span[] = [];
  let copied = 0;
  for (const match of text.matchAll(BOLD)) {
    const at = match.index ?? 0;
    if (at > copied) spans.push({ text: text.slice(copied, at), bold: false });
    spans.push({ text: match[1] ?? "", bold: true });
    copied = at + match[0].length;
  }
  if (copied < text.length) spans.push({ text: text.slice(copied), bold: false });
  return spans;
}

export function bodyBlocks(body: string): BodyBlock[] {
  return body.split("\n").map((line): BodyBlock => {
    if (line.trim() === "") return { kind: "gap" };
    const bullet = VIEW_BULLET.exec(line);
    if (!bullet) return { kind: "line", spans: boldSpans(line) };
    const [, indent = "", glyph = "•", rest = ""] = bullet;
    return { kind: "bullet", depth: Math.floor(indent.length / 4), glyph, spans: boldSpans(rest) };
  });
}
