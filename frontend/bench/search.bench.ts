// Project search on a book of about 1,000,000 words (200 chapters of 3,000
// words and 300 scenes of 1,334, plus characters, codex entries, an outline
// and a note board), in Chromium through the dev server, each figure beside
// its floor measured in the same run:
// - opening the panel with the query typed at once, until its hits are on
//   screen, on a dev server that has not seen the book (the backend builds
//   its index), beside a plain read of every file of the book;
// - the same again with nothing changed (the backend only checks the files);
// - each keystroke, from the changed query to the new hits on screen (the
//   bridge's round trip included), beside a plain substring scan of the
//   same texts, lower-cased, in one process; and, for where the time goes,
//   the bare SearchBook call of the same query from the page, and a call
//   that does no work (the bridge's own floor).
//
// Run: cd frontend && npx vite build --outDir DIST && OAKSCRIBE_DIST_DIR=DIST npm run bench:search
// Targets: first opening within 10× the read; second opening within 1×; a keystroke within 2× the scan.
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { it } from "vitest";
import { createBook, startApp } from "../e2e/support/app";

const CHAPTERS = 200;
const CHAPTER_WORDS = 3000;
const SCENES = 300;
const SCENE_WORDS = 1334;
const ROUNDS = 5;
const KEY_ROUNDS = 7;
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
    return ((t ^ (t >>> 14)) >>> 0) % n;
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

/** The book's files, written once into `folder`. */
function writeBook(folder: string): number {
  const pick = generator(7);
  mkdirSync(join(folder, "manuscript", "scenes"), { recursive: true });
  mkdirSync(join(folder, "characters"), { recursive: true });
  mkdirSync(join(folder, "worldbuilding", "codex"), { recursive: true });
  let words = 0;
  for (let i = 1; i <= CHAPTERS; i++) {
    const name = `chapter-${String(i).padStart(3, "0")}.md`;
    writeFileSync(join(folder, "manuscript", name), `# Chapter ${i}\n\n${prose(pick, CHAPTER_WORDS)}`);
    words += CHAPTER_WORDS;
  }
  for (let i = 1; i <= SCENES; i++) {
    writeFileSync(join(folder, "manuscript", "scenes", `scene-${i}.md`), `# Scene ${i}\n\n${prose(pick, SCENE_WORDS)}`);
    words += SCENE_WORDS;
  }
  for (let i = 1; i <= 40; i++) {
    const sheet = { version: 1, name: `Person ${i}`, role: "crew", bio: prose(pick, 120), attrs: [], arc: [] };
    writeFileSync(join(folder, "characters", `character-${String(i).padStart(2, "0")}.json`), JSON.stringify(sheet));
  }
  for (let i = 1; i <= 60; i++) {
    const entry = { version: 1, title: `Entry ${i}`, category: "History", body: prose(pick, 200) };
    writeFileSync(join(folder, "worldbuilding", "codex", `entry-${String(i).padStart(2, "0")}.json`), JSON.stringify(entry));
  }
  const nodes = Array.from({ length: 100 }, (_, i) => ({ id: `sp${i}`, kind: "point", title: `Point ${i}`, note: prose(pick, 30) }));
  writeFileSync(join(folder, "outline.json"), JSON.stringify({ version: 1, outlines: [{ id: "o", name: "Main Plot", nodes, groups: [] }] }));
  const notes = Array.from({ length: 200 }, (_, i) => ({ id: `n${i}`, x: (i % 20) * 220, y: Math.floor(i / 20) * 180, text: prose(pick, 25) }));
  writeFileSync(join(folder, "noteboard.json"), JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  return words;
}

/** Every file of the book that search reads, as the backend would find them. */
function bookFiles(book: string): string[] {
  const folders = ["manuscript", "manuscript/scenes", "characters", "worldbuilding/codex"];
  const inFolders = folders.flatMap((folder) =>
    readdirSync(join(book, folder))
      .map((name) => join(book, folder, name))
      .filter((path) => statSync(path).isFile()),
  );
  return [...inFolders, join(book, "outline.json"), join(book, "noteboard.json")];
}

/** The floor of an opening: every file read whole, one after another. */
function plainRead(files: readonly string[]): number {
  const start = performance.now();
  let size = 0;
  for (const file of files) size += readFileSync(file).length;
  const took = performance.now() - start;
  if (size === 0) throw new Error("nothing was read");
  return took;
}

/** The floor of a keystroke: every occurrence of the needle in every lower-cased text, without overlap. */
function plainScan(texts: readonly string[], needle: string): number {
  const start = performance.now();
  let count = 0;
  for (const text of texts) {
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) count++;
  }
  const took = performance.now() - start;
  return count >= 0 ? took : NaN;
}

/**
 * In the page: opens the panel as Ctrl+F does, types the query at once, and
 * times until the hits are drawn (the frame after they appear).
 */
function timeOpening(page: Page, query: string): Promise<number> {
  return page.evaluate(async (typed) => {
    const until = (found: () => Element | null) =>
      new Promise<Element>((resolve) => {
        const look = () => {
          const element = found();
          if (element) resolve(element);
          else requestAnimationFrame(look);
        };
        look();
      });
    const start = performance.now();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true, bubbles: true }));
    const field = (await until(() => document.querySelector(".search-query"))) as HTMLInputElement;
    // React reads the value through the element's own setter.
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, typed);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await until(() => document.querySelector(".search-hit"));
    await new Promise(requestAnimationFrame);
    return performance.now() - start;
  }, query);
}

/** In the page, with the panel open: from one query to the next one's hits drawn. */
function timeKeystroke(page: Page, query: string): Promise<number> {
  return page.evaluate(async (typed) => {
    const field = document.querySelector(".search-query") as HTMLInputElement;
    const results = document.querySelector(".search-results")!;
    const start = performance.now();
    if (field.value === typed) throw new Error(`the query is ${typed} already`);
    const changed = new Promise<void>((resolve) => {
      const watch = new MutationObserver(() => {
        watch.disconnect();
        resolve();
      });
      watch.observe(results, { childList: true, subtree: true, characterData: true });
    });
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, typed);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await changed;
    await new Promise(requestAnimationFrame);
    return performance.now() - start;
  }, query);
}

/**
 * In the page: one bare call through the bridge. The same query as a bare
 * SearchBook call gives the round trip's share; a call that does no work
 * gives the bridge's own floor.
 */
function timeCall(page: Page, operation: string, args: unknown[]): Promise<number> {
  return page.evaluate(
    async ([name, sent]) => {
      const token = new URLSearchParams(location.hash.slice(1)).get("token") ?? "";
      const start = performance.now();
      const response = await fetch(`/api/call/${name}`, {
        method: "POST",
        headers: { "X-Oakscribe-Token": token, "Content-Type": "application/json" },
        body: JSON.stringify(sent),
      });
      await response.json();
      return performance.now() - start;
    },
    [operation, args] as const,
  );
}

const searchCall = (book: string, query: string): [string, unknown[]] => [
  "SearchBook",
  [book, query, { matchCase: false, wholeWord: false, matchAccents: false }],
];

async function closePanel(page: Page) {
  await page.keyboard.press("Escape");
  await page.locator(".search-panel").waitFor({ state: "detached" });
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
};
const ms = (value: number) => value.toFixed(2).padStart(9);

it("search: opening the panel and each keystroke on 1,000,000 words", async () => {
  const template = mkdtempSync(join(tmpdir(), "oakscribe-search-book-"));
  const words = writeBook(template);
  const firsts: number[] = [];
  const seconds: number[] = [];
  const reads: number[] = [];
  let texts: string[] = [];
  let keystrokePage: { page: Page; close: () => Promise<void> } | null = null;
  let keystrokeBook = "";
  try {
    for (let round = 0; round < ROUNDS; round++) {
      // A new dev server each round: its index has never seen the book.
      const app = await startApp();
      const book = await createBook(app, "Search Bench");
      cpSync(template, book, { recursive: true });
      const files = bookFiles(book);
      plainRead(files); // the file cache, as for the backend
      const first = await timeOpening(app.page, "lantern");
      await closePanel(app.page);
      const second = await timeOpening(app.page, "lantern");
      await closePanel(app.page);
      reads.push(plainRead(files));
      if (round === 0) {
        texts = files.map((file) => readFileSync(file, "utf8").toLowerCase());
        // The first round warms the browser and the disk; it is not counted.
        await app.close();
        continue;
      }
      firsts.push(first);
      seconds.push(second);
      if (round === ROUNDS - 1) {
        keystrokePage = app;
        keystrokeBook = book;
      }
      else await app.close();
    }

    console.log(`\nbook: ${words} words in ${texts.length} files`);
    const read = median(reads);
    console.log(`opening, median of ${ROUNDS - 1} rounds (ms): read ${ms(read)}`);
    console.log(`  first  ${ms(median(firsts))}  ratio ${(median(firsts) / read).toFixed(2)} (target ≤ 10)`);
    console.log(`  second ${ms(median(seconds))}  ratio ${(median(seconds) / read).toFixed(2)} (target ≤ 1)`);

    const { page } = keystrokePage!;
    await timeOpening(page, "glass");
    console.log(`\nper keystroke, hits on screen, median of ${KEY_ROUNDS} rounds (ms)`);
    console.log(`${"query".padEnd(12)}   search     scan   ratio     call    empty`);
    let searchTotal = 0;
    let scanTotal = 0;
    for (const query of TYPED) {
      const searched: number[] = [];
      const scanned: number[] = [];
      const called: number[] = [];
      const empty: number[] = [];
      for (let round = 0; round < KEY_ROUNDS; round++) {
        // From a query with other hits, so that the drawn hits change.
        await timeKeystroke(page, round % 2 === 0 ? "river" : "stone");
        searched.push(await timeKeystroke(page, query));
        scanned.push(plainScan(texts, query.toLowerCase()));
        called.push(await timeCall(page, ...searchCall(keystrokeBook, query)));
        empty.push(await timeCall(page, "SupportURL", []));
      }
      searchTotal += median(searched);
      scanTotal += median(scanned);
      const ratio = (median(searched) / median(scanned)).toFixed(2).padStart(8);
      console.log(`${JSON.stringify(query).padEnd(12)}${ms(median(searched))}${ms(median(scanned))}${ratio}${ms(median(called))}${ms(median(empty))}`);
    }
    console.log(`${"all keys".padEnd(12)}${ms(searchTotal)}${ms(scanTotal)}${(searchTotal / scanTotal).toFixed(2).padStart(8)}  (target ≤ 2)`);
  } finally {
    await keystrokePage?.close();
    rmSync(template, { recursive: true, force: true });
  }
});
