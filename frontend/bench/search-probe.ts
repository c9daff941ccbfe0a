// Loaded into the app's page by search.bench.ts: the search index and the
// matching as the panel runs them, and the plain reads and scan they are
// measured against. Runs on the page's own bridge (token from the address).
import { api } from "../src/bridge";
import type { Project } from "../src/bridge/records";
import { buildSearchIndex } from "../src/search/build-index";
import type { SearchRecord } from "../src/model/search-record";
import { fold, searchRecords } from "../src/search/matching";

/** The same backend reads as the index, in the same two waves, and nothing else. */
async function readOnly(path: string): Promise<number> {
  const [chapters, scenes, outline, characters, codex, atlas, board] = await Promise.all([
    api.ListChapters(path),
    api.ListScenes(path),
    api.ReadOutline(path),
    api.ListCharacters(path),
    api.ListCodexEntries(path),
    api.ReadAtlas(path),
    api.ReadNoteBoard(path),
  ]);
  const texts = await Promise.all([
    ...chapters.map((doc) => api.ReadChapter(path, doc.filename)),
    ...scenes.map((doc) => api.ReadScene(path, doc.filename)),
    ...characters.map((name) => api.ReadCharacter(path, name)),
    ...codex.map((name) => api.ReadCodexEntry(path, name)),
  ]);
  return texts.length + outline.length + atlas.length + board.length;
}

async function time<T>(run: () => Promise<T> | T): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

let records: SearchRecord[] = [];
let lowered: string[] = [];

export async function timeIndexRound(project: Project, indexFirst: boolean): Promise<{ build: number; reads: number }> {
  const build = () => time(async () => (records = await buildSearchIndex(api, project)));
  const reads = () => time(() => readOnly(project.path));
  if (indexFirst) return { build: await build(), reads: await reads() };
  const readTime = await reads();
  return { build: await build(), reads: readTime };
}

/** Lower-cases the index's texts for the plain scan, and lets the matcher fold its fields once. */
export function prepareMatching(): { records: number; words: number } {
  lowered = records.flatMap((record) => record.fields.map((field) => fold(field.text).text));
  searchRecords(records, "warm");
  const words = lowered.reduce((sum, text) => sum + text.split(/\s+/).length, 0);
  return { records: records.length, words };
}

/** Every occurrence of the needle in every lower-cased text, without overlap. */
function plainScan(needle: string): number {
  let count = 0;
  for (const text of lowered) {
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) count++;
  }
  return count;
}

export function timeKeystroke(query: string, matchFirst: boolean): { match: number; scan: number; hits: number } {
  let hits = 0;
  const needle = query.trim().toLowerCase();
  const match = () => {
    const start = performance.now();
    hits = searchRecords(records, query).length;
    return performance.now() - start;
  };
  const scan = () => {
    const start = performance.now();
    plainScan(needle);
    return performance.now() - start;
  };
  if (matchFirst) return { match: match(), scan: scan(), hits };
  const scanTime = scan();
  return { match: match(), scan: scanTime, hits };
}
