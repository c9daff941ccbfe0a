// The interface's layers: file formats and rules in src/model stay pure, and
// a section reads another section's files only through src/model, no import
// runs back up the layers, and no files import each other.
import { existsSync, readdirSync, readFileSync } from "node:fs";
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

/** The src files a file imports, by their path relative to src. */
function localImports(file: string): string[] {
  return imports(file).flatMap(({ from }) => {
    if (!from.startsWith(".")) return [];
    const base = resolve(dirname(file), from);
    const found = [base, `${base}.ts`, `${base}.tsx`].find((path) => /\.tsx?$/.test(path) && existsSync(path));
    return found ? [relative(src, found)] : [];
  });
}

describe("imports", () => {
  const graph = new Map(sourceFiles(src).map((file) => [relative(src, file), localImports(file)]));

  it.each([
    ["model", ["shared", "sections", "shell"]],
    ["shared", ["sections", "shell"]],
    ["sections", ["shell"]],
  ])("%s imports nothing from %j", (layer, above) => {
    for (const [file, targets] of graph) {
      if (file.split("/")[0] !== layer) continue;
      for (const target of targets) expect(above, `${file} imports ${target}`).not.toContain(target.split("/")[0]);
    }
  });

  it("never lead back to the file they start from", () => {
    // Depth-first, each file once: an import of a file still on the path closes a circle.
    const done = new Set<string>();
    const path: string[] = [];
    const circles: string[] = [];
    const visit = (file: string) => {
      if (done.has(file)) return;
      const at = path.indexOf(file);
      if (at >= 0) {
        circles.push([...path.slice(at), file].join(" → "));
        return;
      }
      path.push(file);
      for (const target of graph.get(file) ?? []) visit(target);
      path.pop();
      done.add(file);
    };
    for (const file of graph.keys()) visit(file);
    expect(circles).toEqual([]);
  });
});
