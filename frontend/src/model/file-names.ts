// Names of new documents and board files, and the titles that stand in for a
// blank one. Numbers are zero-padded to two digits so the files sort in order
// in a plain folder listing up to 99.

export type DocKind = "chapter" | "scene";

export interface NumberedName {
  filename: string;
  number: number;
}

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

function nextNumber(names: readonly string[], prefix: string, extensions: string): number {
  const pattern = new RegExp(`^${escapeForPattern(prefix)}-(\\d+)\\.(?:${extensions})$`);
  let highest = 0;
  for (const name of names) {
    const digits = pattern.exec(name)?.[1];
    if (digits !== undefined) highest = Math.max(highest, Number(digits));
  }
  return highest + 1;
}

function numbered(prefix: string, number: number, extension: string): string {
  return `${prefix}-${String(number).padStart(2, "0")}${extension}`;
}

/** The next chapter or scene file name; `extension` includes its dot. */
export function nextDocName(names: readonly string[], prefix: string, extension: string): NumberedName {
  const number = nextNumber(names, prefix, "md|txt");
  return { filename: numbered(prefix, number, extension), number };
}

/** The next character ("character") or codex entry ("entry") file name. */
export function nextJsonName(names: readonly string[], prefix: string): string {
  return numbered(prefix, nextNumber(names, prefix, "json"), ".json");
}

/** The extension of new documents in a project's manuscript format. */
export function docExtension(format: string): ".md" | ".txt" {
  return format === "txt" ? ".txt" : ".md";
}

/** The title used when a document's title is left blank. */
export function fallbackTitle(kind: DocKind, filename: string): string {
  const digits = /\d+/.exec(filename)?.[0];
  if (digits !== undefined) {
    return `${kind === "chapter" ? "Chapter" : "Scene"} ${Number(digits)}`;
  }
  return filename.replace(/\.(md|txt)$/, "");
}
