// Board files from elsewhere, written into a book before their view opens:
// repeated ids, a million items, sizes of 1e308 and style in a colour. Each
// must lose nothing of the file and leave the page answering.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";
import { coastPng } from "./support/png";

const openSection = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label }).click();

const readJson = async (path: string): Promise<Record<string, unknown>> =>
  JSON.parse(await readFile(path, "utf8")) as Record<string, unknown>;

const savedNotes = async (book: string) => (await readJson(join(book, "noteboard.json")))["notes"];

async function writeBookFile(book: string, path: string, text: string | Buffer) {
  await mkdir(dirname(join(book, path)), { recursive: true });
  await writeFile(join(book, path), text);
}

/** A JSON list of a million small items, made as one text. */
const million = (item: (i: number) => string) => `[${Array.from({ length: 1_000_000 }, (_, i) => item(i)).join(",")}]`;

const READ_ONLY = "This file holds more than 20,000 items, so it opens read-only";

/** How long the page takes to draw its next frame: it must answer within a second. */
async function frameTime(page: Page): Promise<number> {
  const start = Date.now();
  await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(drawn)));
  return Date.now() - start;
}

/** The longest wait for a frame until `shown` is on the page. */
async function longestFrameUntil(page: Page, shown: Locator): Promise<number> {
  let longest = 0;
  while (!(await shown.isVisible())) longest = Math.max(longest, await frameTime(page));
  return longest;
}

interface HugeCase {
  name: string;
  file: string;
  text: () => string;
  open: (page: Page) => Promise<void>;
  /** Tries a change, which must not reach the file. */
  tryChange: (page: Page) => Promise<void>;
}

const hugeCases: HugeCase[] = [
  {
    name: "notes",
    file: "noteboard.json",
    text: () => `{"version":1,"defaultColor":"#bfbfbf","notes":${million((i) => `{"id":"n${i}","x":${i % 4800},"y":${i % 3300}}`)},"threads":[]}`,
    open: (page) => openSection(page, "Note Board"),
    tryChange: async (page) => {
      await page.getByLabel("Note text").last().press("x");
      await page.getByRole("button", { name: "+ Sticky note" }).click({ force: true });
    },
  },
  {
    name: "outline cards",
    file: "outline.json",
    text: () => `{"version":1,"outlines":[{"id":"o","name":"Plot","nodes":${million((i) => `{"id":"n${i}","title":"Point ${i}"}`)}}]}`,
    open: (page) => openSection(page, "Outline"),
    tryChange: (page) => page.getByLabel("Story point").first().press("x"),
  },
  {
    name: "map pins",
    file: "worldbuilding/atlas.json",
    text: () => `{"version":1,"maps":[{"id":"m","name":"World","mapImage":"","pins":${million((i) => `{"id":"p${i}","x":0.5,"y":0.5}`)}}]}`,
    open: async (page) => {
      await openSection(page, "World Building");
      await page.getByRole("button", { name: "Atlas", exact: true }).click();
    },
    tryChange: (page) => page.getByPlaceholder("Map name").press("x"),
  },
  {
    name: "character attributes",
    file: "characters/hero.json",
    text: () => `{"version":1,"name":"Hero","attrs":${million((i) => `{"id":"a${i}","label":"Trait ${i}"}`)}}`,
    open: (page) => openSection(page, "Characters"),
    tryChange: async (page) => {
      expect(await page.getByRole("button", { name: "Edit" }).count()).toBe(0);
    },
  },
];

it.each(hugeCases)("a file of a million $name opens read-only, answers at once and stays as it was", { timeout: 180_000 }, async ({ file, text, open, tryChange }) => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Vast Book");
  const original = Buffer.from(text());
  await writeBookFile(book, file, original);

  for (let visit = 0; visit < 2; visit++) {
    await open(page);
    expect(await longestFrameUntil(page, page.getByText(READ_ONLY))).toBeLessThan(1000);
    expect(await frameTime(page)).toBeLessThan(1000);
    await tryChange(page);
    // Longer than the autosave's pause: nothing may be written, now or on leaving.
    await page.waitForTimeout(1500);
    await openSection(page, "Trash");
    await page.getByText("The trash is empty.").waitFor();
  }
  expect((await readFile(join(book, file))).equals(original)).toBe(true);
  expect(app.pageErrors).toEqual([]);
});

it("two notes with one id are typed in and deleted one at a time", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Twin Notes");
  const notes = [
    { id: "dup", x: 0, y: 0, text: "first" },
    { id: "dup", x: 400, y: 0, text: "second" },
  ];
  await writeBookFile(book, "noteboard.json", JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  await openSection(page, "Note Board");
  const second = page.locator(".sticky-note").nth(1);
  await second.locator("textarea").press("End");
  await page.keyboard.type(" draft");
  await expect.poll(() => savedNotes(book)).toEqual([
    expect.objectContaining({ id: "dup", text: "first" }),
    expect.objectContaining({ text: "second draft" }),
  ]);

  await second.getByRole("button", { name: "Delete note" }).click();
  await expect.poll(() => savedNotes(book)).toEqual([expect.objectContaining({ id: "dup", text: "first" })]);
  await openSection(page, "Trash");
  await expect.poll(() => page.locator(".trash-title").allTextContents()).toEqual(["▢ second draft"]);
  expect(app.pageErrors).toEqual([]);
});

it("two maps with one id are deleted one at a time, each with its own pins", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Twin Maps");
  const pin = (label: string) => ({ id: `p-${label}`, x: 0.5, y: 0.5, type: "city", label, entryId: "" });
  const maps = [
    { id: "dup", name: "North", mapImage: "", pins: [pin("Ash")], regions: [] },
    { id: "dup", name: "South", mapImage: "", pins: [pin("Oak")], regions: [] },
  ];
  await writeBookFile(book, "worldbuilding/atlas.json", JSON.stringify({ version: 1, maps }));
  await openSection(page, "World Building");
  await page.getByRole("button", { name: "Atlas", exact: true }).click();
  const south = page.locator(".atlas-maps .doc-row", { hasText: "South" });
  await south.hover();
  await south.getByTitle("Delete map").click();
  await expect.poll(async () => (await readJson(join(book, "worldbuilding/atlas.json")))["maps"]).toEqual([
    expect.objectContaining({ id: "dup", name: "North", pins: [expect.objectContaining({ label: "Ash" })] }),
  ]);
  expect(app.pageErrors).toEqual([]);
});

it("two attributes with one id are typed in one at a time", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Twin Traits");
  const attrs = [
    { id: "dup", label: "Age", type: "text", value: "40", min: 1, max: 10 },
    { id: "dup", label: "Fear", type: "text", value: "water", min: 1, max: 10 },
  ];
  await writeBookFile(book, "characters/hero.json", JSON.stringify({ version: 1, name: "Hero", attrs }));
  await openSection(page, "Characters");
  await page.getByRole("button", { name: "Edit" }).click();
  await page.getByPlaceholder("Attribute name").nth(1).fill("Fears");
  await expect.poll(async () => (await readJson(join(book, "characters/hero.json")))["attrs"]).toEqual([
    expect.objectContaining({ id: "dup", label: "Age", value: "40" }),
    expect.objectContaining({ label: "Fears", value: "water" }),
  ]);
  expect(app.pageErrors).toEqual([]);
});

it("a note of size 1e308 fits the board and can be deleted", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Vast Note");
  const notes = [{ id: "huge", x: -1e308, y: 1e308, w: 1e308, h: 1e308, color: "#bfbfbf", text: "everything" }];
  await writeBookFile(book, "noteboard.json", JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  await openSection(page, "Note Board");
  const huge = page.locator('.sticky-note[data-note-id="huge"]');
  expect(await huge.boundingBox()).toMatchObject({ width: 5000, height: 3500 });
  // Zoomed out as far as it goes, the whole board and the note's head are in view.
  for (let i = 0; i < 10; i++) await page.getByTitle("Zoom out").click();
  await huge.getByRole("button", { name: "Delete note" }).click();
  await expect.poll(() => savedNotes(book)).toEqual([]);
  expect(app.pageErrors).toEqual([]);
});

it("a territory colour holding style is not used, so the page fetches nothing", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Painted Map");
  const fetched: string[] = [];
  page.on("request", (request) => fetched.push(request.url()));
  const color = `url(${app.baseUrl}from-a-colour.png)`;
  const regions = [{ id: "r", points: [{ x: 0.1, y: 0.1 }, { x: 0.5, y: 0.1 }, { x: 0.3, y: 0.5 }], label: "Vale", color, entryId: "" }];
  await writeBookFile(book, "worldbuilding/maps/map-coast.png", coastPng(64, 48));
  await writeBookFile(book, "worldbuilding/atlas.json", JSON.stringify({ version: 1, maps: [{ id: "m", name: "Coast", mapImage: "map-coast.png", pins: [], regions }] }));
  await openSection(page, "World Building");
  await page.getByRole("button", { name: "Atlas", exact: true }).click();
  await page.getByRole("button", { name: "Filter" }).click();
  await page.getByRole("dialog", { name: "Filter markers" }).getByText("Vale").waitFor();
  await page.waitForTimeout(500);
  expect(fetched.filter((url) => url.includes("from-a-colour"))).toEqual([]);
  expect(app.pageErrors).toEqual([]);
});
