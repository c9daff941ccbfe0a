import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, symlinkSync, truncateSync, writeFileSync } from "node:fs";
import { readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { crc32 } from "node:zlib";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";
import { watchFrameGaps } from "./support/frame-gaps";
import { coastPng } from "./support/png";

async function openWorld(page: Page) {
  await page.locator(".sidebar").getByRole("button", { name: "World Building" }).click();
}

async function readJson(path: string): Promise<unknown> {
  return JSON.parse(await readFile(path, "utf8"));
}

const codexFile = (book: string, name: string) => join(book, "worldbuilding", "codex", name);

it("writes a codex entry with a bulleted list and bold text, and shows it as elements", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Ember Age");
  await openWorld(page);
  await page.getByText("No entries yet — create one to start building your world's lore, locations, and magic.").waitFor();

  await page.getByRole("button", { name: "+ New Entry" }).click();
  await page.getByPlaceholder("Entry title").fill("The Ash Road");
  await page.getByPlaceholder("e.g. Magic, Politics, Locations").fill("Locations");
  const body = page.getByPlaceholder("Write the lore — history, rules, who rules where, how the magic works…");
  await body.click();
  await page.keyboard.type("Waystations:");
  await page.keyboard.press("Enter");
  await page.getByRole("button", { name: "• Bullet" }).click();
  await page.keyboard.type("Cinderhold");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Tab");
  await page.keyboard.type("the ");
  await page.keyboard.press("Control+b");
  await page.keyboard.type("black gate");
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("<b>not markup</b>");
  const expected = "Waystations:\n• Cinderhold\n    ▪ the **black gate**\n<b>not markup</b>";
  await expect.poll(() => body.inputValue()).toBe(expected);

  // Tab went into the field's own undo history.
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Delete");
  await page.keyboard.press("Control+z");
  await expect.poll(() => body.inputValue()).toBe(expected);

  await page.getByText("Saved", { exact: true }).waitFor();
  expect(await readFile(codexFile(book, "entry-01.json"), "utf8")).toBe(
    JSON.stringify({ version: 1, title: "The Ash Road", pronunciation: "", category: "Locations", body: expected }, null, 2) +
      "\n",
  );

  // The list groups it under its category at once.
  await expect.poll(() => page.locator(".codex-group-heading").allTextContents()).toEqual(["Locations"]);

  await page.getByRole("button", { name: "Done" }).click();
  const shown = page.locator(".entry-body");
  await expect.poll(() => shown.locator(".entry-bullet").allTextContents()).toEqual(["• Cinderhold", "▪ the black gate"]);
  expect(await shown.locator("strong").allTextContents()).toEqual(["black gate"]);
  expect(await shown.locator("b").count()).toBe(0);
  expect(await shown.locator(".entry-line").last().textContent()).toBe("<b>not markup</b>");
  expect(app.pageErrors).toEqual([]);
});

it("writes a title typed just before a delete that fails, and shows the failure beside the open entry", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Ash Lands");
  await rm(join(book, ".trash"), { recursive: true, force: true });
  await writeFile(join(book, ".trash"), "in the way");
  await openWorld(page);
  await page.getByRole("button", { name: "+ New Entry" }).click();

  // Deleted well within the autosave's pause.
  await page.getByPlaceholder("Entry title").fill("Fire and Ash");
  const row = page.locator(".codex .doc-row", { hasText: "entry-01" });
  await row.hover();
  await row.getByRole("button", { name: "Move to Trash" }).click();

  const refusal = await app.call("DeleteCodexEntry", book, "entry-01.json").then(
    () => "",
    (failure: Error) => failure.message,
  );
  expect(refusal).not.toBe("");
  await expect.poll(() => page.locator(".codex .doc-column-message").textContent()).toBe(refusal);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(await readJson(codexFile(book, "entry-01.json"))).toMatchObject({ title: "Fire and Ash" });
  expect(app.pageErrors).toEqual([]);
});

it("keeps the pronunciation field while it is emptied by typing", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Spoken Lands");
  await app.call("WriteCodexEntry", book, "entry-01.json", JSON.stringify({ title: "Azeroth", pronunciation: "AZ" }));
  await openWorld(page);
  await page.getByRole("button", { name: "Edit" }).click();

  const field = page.getByPlaceholder("e.g. AZ-er-oth · /ˈæzɛrɒθ/");
  await field.click();
  await page.keyboard.press("End");
  for (let i = 0; i < 2; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("AZ-er");
  expect(await field.inputValue()).toBe("AZ-er");
  await expect.poll(async () => readJson(codexFile(book, "entry-01.json"))).toMatchObject({ pronunciation: "AZ-er" });
  expect(app.pageErrors).toEqual([]);
});

it("keeps the caret where it is after a Shift+Tab that changes nothing", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Lists");
  await openWorld(page);
  await page.getByRole("button", { name: "+ New Entry" }).click();

  const body = page.getByPlaceholder("Write the lore — history, rules, who rules where, how the magic works…");
  await body.click();
  await page.getByRole("button", { name: "• Bullet" }).click();
  await page.keyboard.type("Alpha");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.type("bc");
  expect(await body.inputValue()).toBe("• Alphabc");
  await expect.poll(async () => readJson(codexFile(book, "entry-01.json"))).toMatchObject({ body: "• Alphabc" });
  expect(app.pageErrors).toEqual([]);
});

async function addMap(app: App, book: string): Promise<void> {
  const picture = join(app.home, "Coast Map.png");
  writeFileSync(picture, coastPng(200, 100));
  await app.queueDialogAnswers([picture]);
  await openWorld(app.page);
  await app.page.getByRole("button", { name: "Atlas" }).click();
  await app.page.getByRole("button", { name: "Add map" }).click();
  await app.page.locator(".atlas-image").waitFor();
  await expect.poll(async () => (await readFile(join(book, "worldbuilding", "maps", "map-coast-map.png"))).length).toBeGreaterThan(0);
}

async function atlasFile(book: string): Promise<{ maps: { id: string; pins: Record<string, unknown>[]; regions: Record<string, unknown>[] }[] }> {
  return (await readJson(join(book, "worldbuilding", "atlas.json"))) as Awaited<ReturnType<typeof atlasFile>>;
}

/** Clicks at fractions of the image, as it lies on the screen. */
async function clickImage(page: Page, x: number, y: number) {
  const box = await page.locator(".atlas-image").boundingBox();
  if (!box) throw new Error("no map image on screen");
  await page.mouse.click(box.x + box.width * x, box.y + box.height * y);
}

/** Clicks a pin at fractions of the image: its label hangs just above its point. */
async function clickPin(page: Page, x: number, y: number) {
  const box = await page.locator(".atlas-image").boundingBox();
  if (!box) throw new Error("no map image on screen");
  await page.mouse.click(box.x + box.width * x, box.y + box.height * y - 10);
}

/** The book's folder of map images, made when missing. */
function mapsFolder(book: string): string {
  const maps = join(book, "worldbuilding", "maps");
  mkdirSync(maps, { recursive: true });
  return maps;
}

/** Writes an atlas of these maps, without territories, and opens the Atlas tab on it. */
async function openAtlasOf(page: Page, book: string, maps: { id: string; name: string; mapImage: string; pins: object[] }[]) {
  const atlas = { version: 1, maps: maps.map((map) => ({ ...map, regions: [] })) };
  await writeFile(join(book, "worldbuilding", "atlas.json"), JSON.stringify(atlas));
  await openWorld(page);
  await page.getByRole("button", { name: "Atlas" }).click();
}

it("imports a map, pins its lower-right corner, and traces a territory from three points", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Coastlands");
  await addMap(app, book);
  expect((await app.dialogs()).at(-1)).toMatchObject({ kind: "open", title: "Choose a map image" });

  // Past the corner, inside the viewport: pulled onto the corner.
  await page.getByRole("button", { name: "Pin", exact: true }).click();
  const box = await page.locator(".atlas-image").boundingBox();
  await page.mouse.click(box!.x + box!.width + 8, box!.y + box!.height + 8);
  await page.getByRole("dialog", { name: "Pin" }).waitFor();
  await expect.poll(async () => (await atlasFile(book)).maps[0]?.pins).toEqual([
    expect.objectContaining({ x: 1, y: 1, type: "city", label: "", entryId: "" }),
  ]);

  await page.getByRole("button", { name: "Territory" }).click();
  const finish = page.getByRole("button", { name: "Finish" });
  await clickImage(page, 0.2, 0.2);
  await clickImage(page, 0.6, 0.2);
  await page.getByText("2 points — click the map to trace a border", { exact: true }).waitFor();
  expect(await finish.isDisabled()).toBe(true);
  await clickImage(page, 0.4, 0.8);
  await page.getByText("3 points — click the map to trace a border, then Finish").waitFor();
  await finish.click();
  await page.getByRole("dialog", { name: "Territory" }).waitFor();
  expect(await page.getByRole("button", { name: "Move" }).getAttribute("aria-pressed")).toBe("true");
  await expect.poll(async () => (await atlasFile(book)).maps[0]?.regions).toEqual([
    expect.objectContaining({ color: "#c97a6a", label: "", entryId: "" }),
  ]);
  const [region] = (await atlasFile(book)).maps[0]!.regions;
  const points = region!["points"] as { x: number; y: number }[];
  expect(points.map(({ x, y }) => [Math.round(x * 10) / 10, Math.round(y * 10) / 10])).toEqual([
    [0.2, 0.2],
    [0.6, 0.2],
    [0.4, 0.8],
  ]);
  expect(app.pageErrors).toEqual([]);
});

it("links a pin to a codex entry and opens it, filters pins by type, and deletes a pin to the trash", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Linked Lands");
  await app.call(
    "WriteCodexEntry",
    book,
    "entry-01.json",
    JSON.stringify({ version: 1, title: "Cinderhold", pronunciation: "", category: "Locations", body: "A fortress." }),
  );
  await addMap(app, book);

  await page.getByRole("button", { name: "Pin", exact: true }).click();
  await clickImage(page, 0.25, 0.5);
  const panel = page.getByRole("dialog", { name: "Pin" });
  await panel.getByPlaceholder("Label").fill("Cinderhold");
  await panel.getByRole("combobox", { name: "Linked entry" }).selectOption("entry-01.json");
  await clickImage(page, 0.5, 0.5);
  await panel.getByPlaceholder("Label").fill("Redfield");
  await panel.getByRole("combobox", { name: "Pin type" }).selectOption("battle");
  await clickImage(page, 0.75, 0.5);
  await panel.getByPlaceholder("Label").fill("Ember Hill");
  await panel.getByRole("combobox", { name: "Pin type" }).selectOption("battle");
  await expect.poll(() => page.locator(".atlas-pin").count()).toBe(3);

  // Filtering by part of a type name lists every pin of that type.
  await page.getByRole("button", { name: "Filter" }).click();
  const filter = page.getByRole("dialog", { name: "Filter markers" });
  await filter.getByPlaceholder("Search markers…").fill("bat");
  await expect.poll(() => filter.locator(".atlas-filter-rows li").allTextContents()).toEqual(["⚔Redfield", "⚔Ember Hill"]);
  await filter.getByText("Pins (3)").waitFor();
  await filter.getByRole("checkbox", { name: "Redfield" }).uncheck();
  await expect.poll(() => page.locator(".atlas-pin").allTextContents()).toEqual(["⬤Cinderhold", "⚔Ember Hill"]);
  await page.getByRole("button", { name: "Filter" }).click();

  // Delete Ember Hill; it waits in the trash with its map and place.
  await clickPin(page, 0.75, 0.5);
  await panel.getByRole("button", { name: "Delete" }).click();
  await expect.poll(() => page.locator(".atlas-pin").allTextContents()).toEqual(["⬤Cinderhold"]);
  await expect
    .poll(async () => ((await app.call("ListTrash", book)) as { kind: string; title: string }[]).map((item) => [item.kind, item.title]))
    .toEqual([["pin", "Ember Hill"]]);
  await expect
    .poll(async () => (await atlasFile(book).catch(() => null))?.maps[0]?.pins.map((pin) => pin["label"]))
    .toEqual(["Cinderhold", "Redfield"]);

  // Open the linked entry from its pin.
  await clickPin(page, 0.25, 0.5);
  await panel.getByRole("button", { name: "Open entry →" }).click();
  await page.getByRole("heading", { name: "Cinderhold" }).waitFor();
  expect(await page.getByRole("button", { name: "Codex" }).getAttribute("aria-pressed")).toBe("true");
  expect(await page.locator(".doc-row.active").textContent()).toContain("Cinderhold");
  expect(app.pageErrors).toEqual([]);
});

it("selects a pin panned into view after a wheel zoom took it past the viewport's edge", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Far Reaches");
  await addMap(app, book);
  await page.getByRole("button", { name: "Pin", exact: true }).click();
  const panel = page.getByRole("dialog", { name: "Pin" });
  const label = panel.getByPlaceholder("Label");
  await clickImage(page, 0.1, 0.7);
  await label.fill("Farpoint");
  await clickImage(page, 0.5, 0.7);
  await label.fill("Nearpoint");
  await page.getByRole("button", { name: "Move" }).click();

  const viewport = (await page.locator(".atlas-viewport").boundingBox())!;
  const middle = { x: viewport.x + viewport.width / 2, y: viewport.y + viewport.height / 2 };
  await page.mouse.move(middle.x, middle.y);
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);
  const farX = async () => {
    const image = (await page.locator(".atlas-image").boundingBox())!;
    return image.x + image.width * 0.1;
  };
  await expect.poll(farX).toBeLessThan(viewport.x - 30);
  const past = viewport.x - (await farX());

  await page.mouse.move(middle.x, middle.y - 100);
  await page.mouse.down();
  await page.mouse.move(middle.x + past / 2, middle.y - 100, { steps: 3 });
  await page.mouse.move(middle.x + past + 100, middle.y - 100, { steps: 3 });
  await page.mouse.up();
  await clickPin(page, 0.1, 0.7);
  await expect.poll(() => label.inputValue()).toBe("Farpoint");
  expect(app.pageErrors).toEqual([]);
});

it("says why a map's image cannot be shown: a link, a FIFO, a file over 64 MiB, or no image at all", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Broken Maps");
  const maps = mapsFolder(book);
  writeFileSync(join(app.home, "elsewhere.png"), coastPng(20, 10));
  symlinkSync(join(app.home, "elsewhere.png"), join(maps, "linked.png"));
  execFileSync("mkfifo", [join(maps, "pipe.png")]);
  writeFileSync(join(maps, "huge.png"), "");
  truncateSync(join(maps, "huge.png"), 64 * 1024 * 1024 + 1);
  writeFileSync(join(maps, "words.png"), "not a picture");
  const cases: [string, string][] = [
    ["linked.png", `"${join(maps, "linked.png")}" is a symbolic link; Oakscribe doesn’t follow links inside a book`],
    ["pipe.png", `"${join(maps, "pipe.png")}" is not a regular file, so Oakscribe won’t read it`],
    ["huge.png", `"${join(maps, "huge.png")}" is larger than 64 MiB, too large to open`],
    ["words.png", "the file is not an image Oakscribe can show"],
    ["gone.png", `open ${join(maps, "gone.png")}: No such file or directory`],
  ];
  await openAtlasOf(page, book, cases.map(([name], i) => ({ id: `m${i}`, name: `Map ${name}`, mapImage: name, pins: [] })));
  for (const [name, reason] of cases) {
    await page.locator(".atlas-maps").getByRole("button", { name: `Map ${name}`, exact: true }).click();
    await expect.poll(() => page.locator(".atlas-image-error").textContent()).toBe(`Could not load the map image: ${reason}`);
    expect(await page.locator(".atlas-viewport").textContent()).toBe("Loading map…");
  }
  expect(app.pageErrors).toEqual([]);
});

it("opens, zooms and picks from a map of 19,000 pins without holding the page up for a second", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Crowded Coast");
  writeFileSync(join(mapsFolder(book), "map.png"), coastPng(2000, 1000));
  // A fixed spread of pins, and one of our own on top of them all.
  let state = 7;
  const random = () => (state = (state * 1664525 + 1013904223) >>> 0) / 2 ** 32;
  const pins = Array.from({ length: 19_000 }, (_, i) => ({ id: `p${i}`, x: random(), y: random(), type: "town", label: `Place ${i}`, entryId: "" }));
  pins.push({ id: "mine", x: 0.5, y: 0.5, type: "battle", label: "Last Stand", entryId: "" });
  const longestGap = await watchFrameGaps(page);
  await openAtlasOf(page, book, [{ id: "m", name: "Crowded", mapImage: "map.png", pins }]);
  await page.locator(".atlas-image").waitFor();
  // The pins' pictures come over a few frames; the list of the pins drawn follows once they are all in.
  await expect.poll(() => page.locator(".atlas-pin").count(), { timeout: 30_000 }).toBeGreaterThan(100);
  expect(await longestGap()).toBeLessThan(1000);

  const image = (await page.locator(".atlas-image").boundingBox())!;
  await page.mouse.move(image.x + image.width / 2, image.y + image.height / 2);
  for (let i = 0; i < 8; i++) await page.mouse.wheel(0, -120);
  await page.mouse.wheel(0, 600);
  expect(await longestGap()).toBeLessThan(1000);

  await clickPin(page, 0.5, 0.5);
  const panel = page.getByRole("dialog", { name: "Pin" });
  await expect.poll(() => panel.getByPlaceholder("Label").inputValue()).toBe("Last Stand");
  expect(await longestGap()).toBeLessThan(1000);
  expect(app.pageErrors).toEqual([]);
});

it("shows a 60 MB map image without holding the page up for a second", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Heavy Maps");
  // A small picture carrying 60 MB in a private chunk that decoders pass over.
  const small = coastPng(400, 200);
  const padding = randomBytes(60_000_000);
  const head = Buffer.alloc(8);
  head.writeUInt32BE(padding.length, 0);
  head.write("oaKs", 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(padding, crc32(head.subarray(4))), 0);
  const end = small.length - 12; // IEND
  writeFileSync(join(mapsFolder(book), "map-heavy.png"), Buffer.concat([small.subarray(0, end), head, padding, crc, small.subarray(end)]));

  const longestGap = await watchFrameGaps(page);
  await openAtlasOf(page, book, [{ id: "m", name: "Heavy", mapImage: "map-heavy.png", pins: [] }]);
  await page.locator(".atlas-image").waitFor();
  expect(await page.locator(".atlas-image").evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight])).toEqual([400, 200]);
  expect(await longestGap()).toBeLessThan(1000);
  expect(app.pageErrors).toEqual([]);
});
