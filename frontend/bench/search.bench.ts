// Project search on a book of about 1,000,000 words (200 chapters of 3,000
// words and 300 scenes of 1,334, as the backend's listing benchmark makes
// them, plus characters, codex entries, an outline and a note board), in
// Chromium through the dev server, each measured beside its floor in the
// same page and the same round:
// - building the index (both waves of backend reads, splitting and parsing)
//   beside the same backend reads alone, in the same two waves;
// - matching one keystroke (searchRecords over every field, sorted, cut to
//   80, with snippets) beside a plain indexOf scan counting the needle in the
//   same lower-cased texts.
//
// Run: cd frontend && npm run build && npm run bench:search
// Targets: index build within 2× of the reads; a keystroke within 2× of the scan.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { build } from "vite";
import { it } from "vitest";
import type { Project } from "../src/bridge/records";
import { createBook, startApp } from "../e2e/support/app";

const CHAPTERS = 200;
const CHAPTER_WORDS = 3000;
const SCENES = 300;
const SCENE_WORDS = 1334;
const INDEX_ROUNDS = 7;
const KEY_ROUNDS = 9;
const TYPED = ["l", "la", "lan", "lant", "lante", "lanter", "lantern", "lantern a", "café", "ödön", "quiet r", "zzq"];

const vocabulary = (
  "the river lantern and she was walking toward a night of rain café naïve ferry stone " +
  "quiet in him “yes,” door said — morning could not salt glass after window bridge Ödön"
).split(" ");

// A small fixed generator (mulberry32), so that every run measures the same book.
function generator(seed: number) {
  let state = seed >>> 0;
  return (n: number) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % n);
  };
}

function prose(pick: (n: number) => number, words: number): string {
  let out = "";
  let inSentence = 6 + pick(17);
  let inParagraph = 3 + pick(5);
  for (let w = 0; w < words; w++) {
    out += vocabulary[pick(vocabulary.length)];
    if (--inSentence > 0) {
      out += " ";
      continue;
    }
    inSentence = 6 + pick(17);
    out += --inParagraph > 0 ? ". " : ".\n\n";
    if (inParagraph === 0) inParagraph = 3 + pick(5);
  }
  return out + "\n";
}

function writeBook(book: string): number {
  const pick = generator(7);
  mkdirSync(join(book, "manuscript", "scenes"), { recursive: true });
  mkdirSync(join(book, "characters"), { recursive: true });
  mkdirSync(join(book, "worldbuilding", "codex"), { recursive: true });
  let words = 0;
  for (let i = 1; i <= CHAPTERS; i++) {
    const name = `chapter-${String(i).padStart(3, "0")}.md`;
    writeFileSync(join(book, "manuscript", name), `# Chapter ${i}\n\n${prose(pick, CHAPTER_WORDS)}`);
    words += CHAPTER_WORDS;
  }
  for (let i = 1; i <= SCENES; i++) {
    writeFileSync(join(book, "manuscript", "scenes", `scene-${i}.md`), `# Scene ${i}\n\n${prose(pick, SCENE_WORDS)}`);
    words += SCENE_WORDS;
  }
  for (let i = 1; i <= 40; i++) {
    const sheet = { version: 1, name: `Person ${i}`, role: "crew", bio: prose(pick, 120), attrs: [], arc: [] };
    writeFileSync(join(book, "characters", `character-${String(i).padStart(2, "0")}.json`), JSON.stringify(sheet));
  }
  for (let i = 1; i <= 60; i++) {
    const entry = { version: 1, title: `Entry ${i}`, category: "History", body: prose(pick, 200) };
    writeFileSync(join(book, "worldbuilding", "codex", `entry-${String(i).padStart(2, "0")}.json`), JSON.stringify(entry));
  }
  const nodes = Array.from({ length: 100 }, (_, i) => ({ id: `sp${i}`, kind: "point", title: `Point ${i}`, note: prose(pick, 30) }));
  writeFileSync(join(book, "outline.json"), JSON.stringify({ version: 1, outlines: [{ id: "o", name: "Main Plot", nodes, groups: [] }] }));
  const notes = Array.from({ length: 200 }, (_, i) => ({ id: `n${i}`, x: (i % 20) * 220, y: Math.floor(i / 20) * 180, text: prose(pick, 25) }));
  writeFileSync(join(book, "noteboard.json"), JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  return words;
}

async function probeScript(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: { write: false, minify: false, lib: { entry: "bench/search-probe.ts", formats: ["iife"], name: "SearchProbe", fileName: "probe" } },
  });
  const result = Array.isArray(output) ? output[0] : output;
  if (!result || !("output" in result)) throw new Error("the probe did not build");
  const chunk = result.output[0];
  return chunk.code;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
};
const ms = (value: number) => value.toFixed(2).padStart(9);

interface Probe {
  timeIndexRound(project: Project, indexFirst: boolean): Promise<{ build: number; reads: number }>;
  prepareMatching(): { records: number; words: number };
  timeKeystroke(query: string, matchFirst: boolean): { match: number; scan: number; hits: number };
}

it("search: index build and per-keystroke matching on 1,000,000 words", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Search Bench");
  const words = writeBook(book);
  const project = (await app.call("LoadProject", book)) as Project;
  // Evaluated, not added as a script element: the page's policy refuses inline scripts.
  await page.evaluate(await probeScript());

  const builds: number[] = [];
  const reads: number[] = [];
  const ratios: number[] = [];
  for (let round = 0; round < INDEX_ROUNDS; round++) {
    const times = await page.evaluate(
      ([held, first]) => (globalThis as unknown as { SearchProbe: Probe }).SearchProbe.timeIndexRound(held, first),
      [project, round % 2 === 0] as const,
    );
    if (round === 0) continue; // warm-up: the first reads fill the file cache
    builds.push(times.build);
    reads.push(times.reads);
    ratios.push(times.build / times.reads);
  }
  const size = await page.evaluate(() => (globalThis as unknown as { SearchProbe: Probe }).SearchProbe.prepareMatching());

  console.log(`\nbook: ${words} words written, ${size.records} records, ${size.words} words indexed`);
  console.log(`index build (median of ${INDEX_ROUNDS - 1} rounds, ms): build ${ms(median(builds))}  reads ${ms(median(reads))}  ratio ${median(ratios).toFixed(2)} (target ≤ 2)`);
  console.log(`\nper keystroke (median of ${KEY_ROUNDS} rounds, ms)`);
  console.log(`${"query".padEnd(12)}    match     scan   ratio  hits`);
  let matchTotal = 0;
  let scanTotal = 0;
  for (const query of TYPED) {
    const match: number[] = [];
    const scan: number[] = [];
    let hits = 0;
    for (let round = 0; round < KEY_ROUNDS; round++) {
      const times = await page.evaluate(
        ([typed, first]) => (globalThis as unknown as { SearchProbe: Probe }).SearchProbe.timeKeystroke(typed, first),
        [query, round % 2 === 0] as const,
      );
      match.push(times.match);
      scan.push(times.scan);
      hits = times.hits;
    }
    matchTotal += median(match);
    scanTotal += median(scan);
    console.log(`${JSON.stringify(query).padEnd(12)}${ms(median(match))}${ms(median(scan))}${(median(match) / median(scan)).toFixed(2).padStart(8)}${String(hits).padStart(6)}`);
  }
  console.log(`${"all keys".padEnd(12)}${ms(matchTotal)}${ms(scanTotal)}${(matchTotal / scanTotal).toFixed(2).padStart(8)}  (target ≤ 2)`);
});
