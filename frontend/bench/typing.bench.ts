// Keystroke-to-frame time of the prose editor in a 20,000-word chapter with
// sentence dimming and typewriter scrolling on (focus mode with the default
// settings), beside bare text fields holding the same text and 500 words and
// a bare editable element holding the same text in lines as the body field
// does (the engine's floor for that kind of field), in the same browser, so
// that the machine's own speed cancels out of the ratio.
//
// Run: cd frontend && npm run bench:typing   (after `make` has built the dev server)
// A keystroke's time runs from the key event to the first task after the next
// frame was drawn. Target: the editor's 95th percentile at most 1.5 times the
// bare field's holding 500 words. On a busy machine that
// time is mostly waiting for a processor, so the page's own processor time per
// keystroke (main thread, from the browser's trace) is given beside it.
import { readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { it } from "vitest";
import { createBook, startApp } from "../e2e/support/app";

const WORDS = 20_000;
const TYPED = "She turned the key and waited. Nothing moved! Was it over? Not yet, not quite. ";
const ROUNDS = 4;
const TRACED_ROUNDS = 2;
const WARM_UP = 10;
/** The yardsticks' box: the body field's size, padding and font. */
const BARE_FIELD_STYLE =
  "box-sizing:border-box;display:block;margin:0 auto;width:720px;height:700px;" +
  "padding:20px 40px 32px;border:0;font:17px/1.8 Georgia,serif;white-space:pre-wrap";

// Prose-like text: sentences of 8 to 20 words, paragraphs of about six sentences.
function chapterBody(words: number): string {
  const vocabulary = (
    "the quiet house stood at edge of a long field where wind moved through grass and light fell slow " +
    "she said nothing for while then turned toward door his hands were cold morning came late"
  ).split(" ");
  const paragraphs: string[] = [];
  let sentences: string[] = [];
  for (let written = 0, n = 0; written < words; n++) {
    const length = Math.min(8 + ((n * 7) % 13), words - written);
    const sentence = Array.from({ length }, (_, i) => vocabulary[(written + i * 11 + n) % vocabulary.length]);
    written += length;
    const text = sentence.join(" ");
    sentences.push(text[0]!.toUpperCase() + text.slice(1) + (n % 9 === 4 ? "?" : "."));
    if (sentences.length === 6) paragraphs.push(sentences.join(" ")), (sentences = []);
  }
  if (sentences.length) paragraphs.push(sentences.join(" "));
  return paragraphs.join("\n\n");
}

// Records, for each key pressed in `field`, the time to the first task after
// the next frame.
async function watchKeystrokes(page: Page, field: string): Promise<void> {
  await page.evaluate((selector) => {
    const times: number[] = [];
    (window as unknown as { keystrokeTimes: number[] }).keystrokeTimes = times;
    document.querySelector(selector)!.addEventListener(
      "keydown",
      (event) => {
        const start = event.timeStamp;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => times.push(performance.now() - start);
          channel.port2.postMessage(null);
        });
      },
      true,
    );
  }, field);
}

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  tid: number;
  tdur?: number;
  args?: { data?: { type?: string } };
}

// Processor time of the page's main thread from each key event to the next.
function cpuPerKeystroke(events: TraceEvent[]): number[] {
  const keydowns = events.filter((e) => e.name === "EventDispatch" && e.args?.data?.type === "keydown");
  const main = keydowns[0]?.tid;
  const tasks = events.filter((e) => e.ph === "X" && e.name === "ThreadControllerImpl::RunTask" && e.tid === main);
  return keydowns.map((key, i) => {
    const end = keydowns[i + 1]?.ts ?? Infinity;
    const inWindow = tasks.filter((task) => task.ts >= key.ts - 1000 && task.ts < end - 1000);
    return inWindow.reduce((sum, task) => sum + (task.tdur ?? 0), 0) / 1000;
  });
}

async function typeKeys(page: Page, rounds: number): Promise<void> {
  for (let round = 0; round < rounds; round++) {
    for (const key of TYPED) {
      await page.keyboard.type(key);
      await page.waitForTimeout(40);
    }
  }
  await page.waitForTimeout(200);
}

// Two passes: one timed by the page itself, one traced (tracing slows the
// page, so its frames are not the ones timed).
async function typeAndMeasure(page: Page, field: string, at: "middle" | "end"): Promise<{ frame: number[]; cpu: number[] }> {
  await page.locator(field).click();
  await page.locator(field).evaluate((node, place) => {
    if (node instanceof HTMLTextAreaElement) {
      const p = place === "end" ? node.value.length : Math.floor(node.value.length / 2);
      node.setSelectionRange(p, p);
      return;
    }
    // The editor's body: blocks of lines, one element per line.
    const blocks = [...node.children].flatMap((block) => [...block.children]);
    const block = place === "end" ? blocks[blocks.length - 1]! : blocks[blocks.length >> 1]!;
    const text = block.firstChild ?? block;
    const offset = text instanceof Text ? (place === "end" ? text.length : text.length >> 1) : 0;
    document.getSelection()!.collapse(text, offset);
  }, at);
  await watchKeystrokes(page, field);
  await typeKeys(page, ROUNDS);
  const times = await page.evaluate(() => (window as unknown as { keystrokeTimes: number[] }).keystrokeTimes);

  const browser = page.context().browser()!;
  const tracePath = join(tmpdir(), `oakscribe-typing-${process.pid}.json`);
  await browser.startTracing(page, { path: tracePath, categories: ["devtools.timeline", "toplevel"] });
  await typeKeys(page, TRACED_ROUNDS);
  await browser.stopTracing();
  const trace = JSON.parse(readFileSync(tracePath, "utf8")) as { traceEvents: TraceEvent[] };
  rmSync(tracePath);
  return { frame: times.slice(WARM_UP), cpu: cpuPerKeystroke(trace.traceEvents).slice(WARM_UP) };
}

function summary(times: number[]): { median: number; p95: number; max: number } {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
  return { median: at(0.5), p95: at(0.95), max: at(1) };
}

it("typing in a 20,000-word chapter with dimming and typewriter scrolling", async () => {
  const app = await startApp();
  const { page } = app;
  await page.setViewportSize({ width: 1280, height: 800 });
  const project = await createBook(app, "Long Book");
  const body = chapterBody(WORDS);
  await app.call("WriteChapter", project, "chapter-01.md", `# Chapter 1\n\n${body}`);
  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await page.locator(".editor-status", { hasText: "20,000 words" }).waitFor();
  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.locator(".editor-box.dimming.typewriter").waitFor();

  const rows: Record<string, Awaited<ReturnType<typeof typeAndMeasure>>> = {};
  for (const at of ["middle", "end"] as const) {
    rows[`editor, caret in the ${at}`] = await typeAndMeasure(page, ".editor-body", at);
  }

  // The same text, and 500 words, in a bare field of the same size and font, same browser.
  for (const [words, text] of [
    [WORDS, body],
    [500, chapterBody(500)],
  ] as const) {
    const bare = await page.context().newPage();
    await bare.setViewportSize({ width: 1280, height: 800 });
    await bare.setContent(
      `<textarea spellcheck="true" style="${BARE_FIELD_STYLE}"></textarea>`,
    );
    await bare.locator("textarea").evaluate((node: HTMLTextAreaElement, value) => (node.value = value), text);
    for (const at of ["middle", "end"] as const) {
      rows[`bare text field, ${words} words, ${at}`] = await typeAndMeasure(bare, "textarea", at);
    }
    await bare.close();
  }

  // The engine's floor for a field built as the body field is: an editable
  // element holding the same words in lines, blocks of 64 lines, no overlay
  // and no script of ours.
  const editable = await page.context().newPage();
  await editable.setViewportSize({ width: 1280, height: 800 });
  await editable.setContent(
    `<div contenteditable="true" spellcheck="true" style="${BARE_FIELD_STYLE};overflow-y:scroll;outline:0"></div>`,
  );
  await editable.locator("div").evaluate((node, text) => {
    const lines = text.split("\n").map((line) => {
      const element = document.createElement("div");
      element.append(line === "" ? document.createElement("br") : line);
      return element;
    });
    for (let at = 0; at < lines.length; at += 64) {
      const block = document.createElement("div");
      block.append(...lines.slice(at, at + 64));
      node.append(block);
    }
  }, body);
  for (const at of ["middle", "end"] as const) {
    rows[`bare editable, ${WORDS} words, ${at}`] = await typeAndMeasure(editable, "[contenteditable]", at);
  }
  await editable.close();

  const ms = (n: number) => n.toFixed(1).padStart(7);
  console.log(`\n${WORDS} words, ${ROUNDS * TYPED.length - WARM_UP} keys timed and ${TRACED_ROUNDS * TYPED.length - WARM_UP} traced each, in ms`);
  console.log(`${"".padEnd(36)}  key to next frame        main thread time`);
  console.log(`${"".padEnd(36)} median     p95     max  median     p95`);
  for (const [name, { frame, cpu }] of Object.entries(rows)) {
    const f = summary(frame);
    const c = summary(cpu);
    console.log(`${name.padEnd(36)}${ms(f.median)} ${ms(f.p95)} ${ms(f.max)} ${ms(c.median)} ${ms(c.p95)}`);
  }
  const yardstick = summary([...rows["bare text field, 500 words, middle"]!.frame, ...rows["bare text field, 500 words, end"]!.frame]).p95;
  for (const at of ["middle", "end"]) {
    const ratio = summary(rows[`editor, caret in the ${at}`]!.frame).p95 / yardstick;
    console.log(`editor p95 (${at}) / bare 500-word field p95: ${ratio.toFixed(2)} (target <= 1.5)`);
  }
  const floor = summary([...rows[`bare editable, ${WORDS} words, middle`]!.frame, ...rows[`bare editable, ${WORDS} words, end`]!.frame]).p95;
  console.log(`bare editable p95 / bare 500-word field p95: ${(floor / yardstick).toFixed(2)} (the engine's floor for this field)`);
});
