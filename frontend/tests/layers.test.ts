// The interface's layers: file formats and rules in src/model stay pure, and
// a section reads another section's files only through src/model.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const src = fileURLToPath(new URL("../src", import.meta.url));

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** Each import of a file: the module named, and whether it brings in types only. */
function imports(file: string): { from: string; typeOnly: boolean }[] {
  const text = readFileSync(file, "utf8");
  return [...text.matchAll(/^import\s+(type\s+)?[^"']*?["']([^"']+)["']/gm)].map((match) => ({
    from: match[2]!,
    typeOnly: match[1] !== undefined,
  }));
}

/** Where an import points, relative to src; a package keeps its own name. */
const inSrc = (file: string, from: string) =>
  from.startsWith(".") ? relative(src, resolve(dirname(file), from)) : `package:${from}`;

describe("src/model", () => {
  it.each(sourceFiles(join(src, "model")).map((file) => relative(src, file)))(
    "%s imports only other model modules and the records' types",
    (file) => {
      const path = join(src, file);
      for (const { from, typeOnly } of imports(path)) {
        const target = inSrc(path, from);
        const allowed = target.startsWith("model/") || (typeOnly && target === "bridge/records");
        expect(allowed, `${file} imports ${from}`).toBe(true);
      }
    },
  );
});

describe("sections", () => {
  it.each(sourceFiles(join(src, "sections")).map((file) => relative(src, file)))(
    "%s imports nothing from another section's folder",
    (file) => {
      const path = join(src, file);
      const own = file.split("/")[1];
      for (const { from } of imports(path)) {
        const target = inSrc(path, from).split("/");
        expect(target[0] !== "sections" || target[1] === own, `${file} imports ${from}`).toBe(true);
      }
    },
  );
});
