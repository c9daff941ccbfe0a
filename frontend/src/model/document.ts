// The interface's side of the document text form: a chapter or scene file is
// a title line and a body, in "md" or "txt". The rules match the backend's
// exactly, so a file written here lists with the same title and word count.

import type { Replacement } from "./text-edit";

export type DocFormat = "md" | "txt";

/** "txt" only for "txt"; anything else, the empty text included, is Markdown. */
export function docFormat(format: string | null | undefined): DocFormat {
  return format === "txt" ? "txt" : "md";
}

// Unicode white space as the backend defines it. Not JavaScript's \s, which
// also takes the byte order mark (U+FEFF) and would count it as a separator.
export function isSpace(code: number): boolean {
  switch (code) {
    case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20:
    case 0x85: case 0xa0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202f: case 0x205f: case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200a;
  }
}

export function trimSpace(text: string): string {
  let begin = 0;
  let end = text.length;
  while (begin < end && isSpace(text.charCodeAt(begin))) begin++;
  while (end > begin && isSpace(text.charCodeAt(end - 1))) end--;
  return text.slice(begin, end);
}

export interface DocumentParts {
  title: string;
  body: string;
}

export function splitDocument(text: string, format: DocFormat): DocumentParts {
  const lines = text.split("\n");
  const at = lines.findIndex((line) => trimSpace(line) !== "");
  if (at < 0) return { title: "", body: text };
  const line = trimSpace(lines[at] ?? "");
  let title = line;
  if (format !== "txt") {
    if (!line.startsWith("#")) return { title: "", body: text };
    let hashes = 0;
    while (line[hashes] === "#") hashes++;
    title = trimSpace(line.slice(hashes));
  }
  let first = at + 1;
  if (first < lines.length && trimSpace(lines[first] ?? "") === "") first++;
  return { title, body: lines.slice(first).join("\n") };
}

export function joinDocument(title: string, body: string, format: DocFormat): string {
  const trimmed = trimSpace(title);
  if (trimmed === "") return body;
  return (format === "txt" ? "" : "# ") + trimmed + "\n\n" + body;
}

/** The number of maximal runs of characters that are not white space. */
export function countWords(text: string): number {
  return wordStarts(text, 0, text.length);
}

/** How many words of `text` start in [from, to). */
function wordStarts(text: string, from: number, to: number): number {
  let words = 0;
  let inWord = from > 0 && !isSpace(text.charCodeAt(from - 1));
  for (let i = from; i < Math.min(to, text.length); i++) {
    const space = isSpace(text.charCodeAt(i));
    if (!space && !inWord) words++;
    inWord = !space;
  }
  return words;
}

/**
 * `countWords(after)`, from the count of `before` and the stretch that was
 * replaced to make `after`: only the words starting in that stretch, or just
 * after it, can differ, so a keystroke in a long chapter is counted in
 * constant time.
 */
export function countWordsAfterEdit(before: string, after: string, words: number, edit: Replacement): number {
  const { from, to, insert } = edit;
  return words - wordStarts(before, from, to + 1) + wordStarts(after, from, from + insert.length + 1);
}
