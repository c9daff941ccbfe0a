import { existsSync } from "node:fs";
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, holdNextCall, startApp, type App } from "./support/app";
import { bodyField } from "./support/body-field";
import { watchFrameGaps } from "./support/frame-gaps";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const titles = (page: Page, kind: "chapter" | "scene") =>
  page.locator(`.doc-list-${kind} .doc-row-title`).allTextContents();

const row = (page: Page, title: string) => page.locator(".doc-row", { hasText: title });

async function orderFile(book: string): Promise<{ chapters: string[] | null; scenes: string[] | null; parts: unknown }> {
  return JSON.parse(await readFile(join(book, "manuscript", "order.json"), "utf8"));
}

/** Leaves the section and comes back, so the view reads the folder afresh. */
// The outline board has read its files once its (empty) spine is drawn.
async function outlineShown(page: Page) {
  await page.getByText("Your story's spine starts here. Add a story point or a scene below.").waitFor();
}

async function reopenManuscript(page: Page) {
  await page.locator(".sidebar").getByRole("button", { name: "Outline" }).click();
  await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();
}

it("numbers new chapters after the highest one and orders them by dragging", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Salt Roads");

  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2"]);
  expect(await readFile(join(book, "manuscript", "chapter-02.md"), "utf8")).toBe("# Chapter 2\n\n");
  await expect.poll(() => row(page, "Chapter 2").getAttribute("class")).toContain("active");

  // A chapter written elsewhere counts: the next one is chapter 8.
  await app.call("WriteChapter", book, "chapter-07.md", "# The Crossing\n\nWaves.");
  await reopenManuscript(page);
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2", "The Crossing"]);
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2", "The Crossing", "Chapter 8"]);
  expect(await readFile(join(book, "manuscript", "chapter-08.md"), "utf8")).toBe("# Chapter 8\n\n");

  // Onto the next row: nothing moves and nothing is written.
  await row(page, "Chapter 1").dragTo(row(page, "Chapter 2"));
  expect(await titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2", "The Crossing", "Chapter 8"]);

  // Onto the third row: it lands second.
  await row(page, "Chapter 1").dragTo(row(page, "The Crossing"));
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 2", "Chapter 1", "The Crossing", "Chapter 8"]);
  await expect
    .poll(async () => (await orderFile(book)).chapters)
    .toEqual(["chapter-02.md", "chapter-01.md", "chapter-07.md", "chapter-08.md"]);

  // Onto the end zone: it lands last, and the order holds after a reload.
  await row(page, "Chapter 2").dragTo(page.locator(".doc-list-chapter .doc-end-zone"));
  await expect
    .poll(async () => (await orderFile(book)).chapters)
    .toEqual(["chapter-01.md", "chapter-07.md", "chapter-08.md", "chapter-02.md"]);
  await reopenManuscript(page);
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "The Crossing", "Chapter 8", "Chapter 2"]);
  const order = await orderFile(book);
  expect(order.scenes).toBeNull();
  expect(app.pageErrors).toEqual([]);
});

it("adds, renames and removes a part divider, which goes to the trash", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Two Parts");
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2"]);

  // Twice on the same chapter still makes one divider.
  for (let i = 0; i < 2; i++) {
    await row(page, "Chapter 2").hover();
    await row(page, "Chapter 2").getByRole("button", { name: "Add a Part break above" }).click();
  }
  const label = page.getByPlaceholder("Part title");
  await expect.poll(() => label.count()).toBe(1);
  expect(await label.inputValue()).toBe("New Part");
  await expect.poll(async () => (await orderFile(book)).parts).toMatchObject([{ label: "New Part", before: "chapter-02.md" }]);

  await label.fill("Book Two");
  await label.press("Enter");
  await expect.poll(async () => (await orderFile(book)).parts).toMatchObject([{ label: "Book Two", before: "chapter-02.md" }]);

  // The row and the meters follow each save of the open chapter.
  await bodyField(page).fill("The tide came in twice that night. Nobody on the island slept.");
  await expect.poll(() => row(page, "Chapter 2").locator(".doc-row-count").textContent()).toBe("12");
  const session = page.locator(".word-meter", { hasText: "This session" });
  await session.getByText("12 / 500").waitFor();
  await page.locator(".word-meter", { hasText: "Manuscript" }).getByText("12 / 80,000").waitFor();
  await page.mouse.move(800, 400);
  await app.screenshot("manuscript-view");
  await session.getByRole("button", { name: "Reset session count" }).click();
  await session.getByText("0 / 500").waitFor();

  await page.locator(".part-divider").hover();
  await page.getByRole("button", { name: "Remove Part break" }).click();
  await expect.poll(async () => (await orderFile(book)).parts).toEqual([]);
  const trash = (await app.call("ListTrash", book)) as { kind: string; title: string }[];
  expect(trash).toMatchObject([{ kind: "part", title: "Book Two" }]);
  expect(app.pageErrors).toEqual([]);
});

it("moves documents to the trash, promotes a scene and keeps the selection sensible", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Small Hours");
  await app.call("WriteScene", book, "scene-01.md", "# Harbour at dawn\n\nGulls.");
  await app.call("WriteScene", book, "scene-02.md", "# The letter\n\nInk.");
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await reopenManuscript(page);
  await expect.poll(() => titles(page, "scene")).toEqual(["Harbour at dawn", "The letter"]);

  // Chapters and scenes each keep to their own list.
  await row(page, "Harbour at dawn").dragTo(row(page, "Chapter 1"));
  await row(page, "Chapter 2").dragTo(page.locator(".doc-list-scene .doc-end-zone"));
  expect(await titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2"]);
  expect(await titles(page, "scene")).toEqual(["Harbour at dawn", "The letter"]);

  // Deleting the open last chapter opens the new last one.
  await row(page, "Chapter 2").getByRole("button", { name: "Chapter 2" }).click();
  await row(page, "Chapter 2").hover();
  await row(page, "Chapter 2").getByRole("button", { name: "Move to Trash" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1"]);
  await expect.poll(() => row(page, "Chapter 1").getAttribute("class")).toContain("active");

  // Promoting the open scene opens it as a chapter, without writing the scene.
  await row(page, "The letter").getByRole("button", { name: "The letter" }).click();
  await row(page, "The letter").hover();
  await row(page, "The letter").getByRole("button", { name: "Make chapter" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "The letter"]);
  await expect.poll(() => titles(page, "scene")).toEqual(["Harbour at dawn"]);
  await expect.poll(() => row(page, "The letter").getAttribute("class")).toContain("active");
  expect(await readFile(join(book, "manuscript", "scene-02.md"), "utf8")).toBe("# The letter\n\nInk.");

  // Deleting the only chapters leaves the first scene open, then nothing.
  for (const title of ["Chapter 1", "The letter"]) {
    await row(page, title).getByRole("button", { name: title }).click();
    await row(page, title).hover();
    await row(page, title).getByRole("button", { name: "Move to Trash" }).click();
    await expect.poll(() => titles(page, "chapter").then((listed) => listed.includes(title))).toBe(false);
  }
  await expect.poll(() => row(page, "Harbour at dawn").getAttribute("class")).toContain("active");
  await row(page, "Harbour at dawn").hover();
  await row(page, "Harbour at dawn").getByRole("button", { name: "Move to Trash" }).click();
  await page.getByText("No chapters yet — create one to start writing.").waitFor();
  const trash = (await app.call("ListTrash", book)) as { kind: string }[];
  expect(trash.map((item) => item.kind).sort()).toEqual(["chapter", "chapter", "chapter", "scene"]);
  expect(app.pageErrors).toEqual([]);
});

it("offers \"+ New Chapter\" only once the chapters are listed, so chapter 1 is never replaced", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Held Lists");
  const chapterOne = join(book, "manuscript", "chapter-01.md");
  await app.call("WriteChapter", book, "chapter-01.md", "# Chapter 1\n\nThe only copy.");
  const writes: string[] = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/api/call/WriteChapter")) writes.push(request.url());
  });

  // While the lists load, and after they failed to, there is no next name to give.
  // The outline board lists the chapters too: the call held is the manuscript's own.
  await page.locator(".sidebar").getByRole("button", { name: "Outline" }).click();
  await outlineShown(page);
  const listing = await holdNextCall(page, "ListChapters");
  await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();
  await listing.reached;
  const newChapter = page.getByRole("button", { name: "+ New Chapter" });
  expect(await newChapter.isDisabled()).toBe(true);
  await newChapter.click({ force: true });
  listing.fail("the manuscript folder cannot be read");
  await page.getByRole("alert").filter({ hasText: "the manuscript folder cannot be read" }).waitFor();
  expect(await newChapter.isDisabled()).toBe(true);
  await newChapter.click({ force: true });
  expect(writes).toEqual([]);
  expect(await readFile(chapterOne, "utf8")).toBe("# Chapter 1\n\nThe only copy.");

  // Listed, it names the next chapter.
  await reopenManuscript(page);
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1"]);
  await newChapter.click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2"]);
  expect(await readFile(chapterOne, "utf8")).toBe("# Chapter 1\n\nThe only copy.");
  expect(app.pageErrors).toEqual([]);
});

it("takes a removed part divider out of order.json even when the view closes while it goes to the trash", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Closing Early");
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "Chapter 2"]);
  await row(page, "Chapter 2").hover();
  await row(page, "Chapter 2").getByRole("button", { name: "Add a Part break above" }).click();
  await expect.poll(async () => (await orderFile(book)).parts).toMatchObject([{ label: "New Part" }]);

  const trashing = await holdNextCall(page, "DeleteItem");
  await page.locator(".part-divider").hover();
  await page.getByRole("button", { name: "Remove Part break" }).click();
  await trashing.reached;
  await page.locator(".sidebar").getByRole("button", { name: "Outline" }).click();
  await outlineShown(page);
  trashing.release();

  // Else the divider would stay, and come back twice when restored.
  await expect.poll(async () => (await orderFile(book)).parts).toEqual([]);
  const trash = (await app.call("ListTrash", book)) as { kind: string; title: string }[];
  expect(trash).toMatchObject([{ kind: "part", title: "New Part" }]);
  expect(app.pageErrors).toEqual([]);
});

it("lets a save in flight land before its chapter goes to the trash, and drops the save queued behind it", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Late Saves");
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Chapter 2");

  const saving = await holdNextCall(page, "WriteChapter");
  await bodyField(page).click();
  await page.keyboard.type("First.");
  await saving.reached;
  // The next save waits its turn behind the one held on the way.
  await page.keyboard.type(" Second.");
  await page.waitForTimeout(1200);
  await row(page, "Chapter 2").hover();
  await row(page, "Chapter 2").getByRole("button", { name: "Move to Trash" }).click();
  saving.release();

  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1"]);
  // Time for any write still coming to land.
  await page.waitForTimeout(1500);
  expect(existsSync(join(book, "manuscript", "chapter-02.md"))).toBe(false);
  const trash = (await app.call("ListTrash", book)) as { kind: string; filename: string; stored: string }[];
  expect(trash).toMatchObject([{ kind: "chapter", filename: "chapter-02.md" }]);
  const stored = join(book, ".trash", "items", trash[0]!.stored);
  expect(await readFile(stored, "utf8")).toBe("# Chapter 2\n\nFirst.");
  expect(await readdir(join(book, "manuscript"))).not.toContain("chapter-02.md");
  expect(app.pageErrors).toEqual([]);
});

it("reorders chapters from the keyboard and keeps the focus on a row when one goes to the trash", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Keys Only");
  for (const count of [2, 3]) {
    await page.getByRole("button", { name: "+ New Chapter" }).click();
    await expect.poll(() => titles(page, "chapter").then((listed) => listed.length)).toBe(count);
  }
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute("title") ?? "");

  await row(page, "Chapter 1").getByRole("button", { name: "Chapter 1" }).focus();
  for (const [key, expected] of [
    ["Alt+ArrowDown", ["Chapter 2", "Chapter 1", "Chapter 3"]],
    ["Alt+ArrowDown", ["Chapter 2", "Chapter 3", "Chapter 1"]],
    ["Alt+ArrowDown", ["Chapter 2", "Chapter 3", "Chapter 1"]],
    ["Alt+ArrowUp", ["Chapter 2", "Chapter 1", "Chapter 3"]],
  ] as const) {
    await page.keyboard.press(key);
    await expect.poll(() => titles(page, "chapter")).toEqual(expected);
    expect(await focused()).toBe("Chapter 1");
  }
  // Stored like a drop.
  await expect
    .poll(async () => (await orderFile(book)).chapters)
    .toEqual(["chapter-02.md", "chapter-01.md", "chapter-03.md"]);

  // The focus goes to the row that takes the trashed one's place, then to the new last one.
  await row(page, "Chapter 1").getByRole("button", { name: "Move to Trash" }).focus();
  await page.keyboard.press("Enter");
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 2", "Chapter 3"]);
  await expect.poll(focused).toBe("Chapter 3");
  await row(page, "Chapter 3").getByRole("button", { name: "Move to Trash" }).focus();
  await page.keyboard.press("Enter");
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 2"]);
  await expect.poll(focused).toBe("Chapter 2");
  expect(app.pageErrors).toEqual([]);
});

it("opens a chapter over 5 MB read-only with a notice, answers at once, and leaves its file as it was", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Heavy Tome");
  const paragraph = "The river ran on past the mill and the stones of the ford. ".repeat(20) + "\n\n";
  const text = "# The Flood\n\n" + paragraph.repeat(Math.ceil(6_000_000 / paragraph.length));
  const file = join(book, "manuscript", "chapter-02.md");
  await writeFile(file, text);
  await reopenManuscript(page);

  const longestGap = await watchFrameGaps(page);
  await row(page, "The Flood").getByRole("button", { name: "The Flood" }).click();
  await page.getByText("This document is over 5 MB, too large to edit here", { exact: false }).waitFor();
  expect(await longestGap()).toBeLessThan(1000);
  expect(await page.getByRole("textbox", { name: "Title" }).inputValue()).toBe("The Flood");
  expect(await page.locator(".editor-preview").textContent()).toMatch(/^The river ran on.*…$/s);

  // Keys in the read-only title change nothing; leaving writes nothing.
  await page.getByRole("textbox", { name: "Title" }).press("End");
  await page.keyboard.type("x");
  await row(page, "Chapter 1").getByRole("button", { name: "Chapter 1" }).click();
  await bodyField(page).waitFor();
  await reopenManuscript(page);
  await expect.poll(() => titles(page, "chapter")).toEqual(["Chapter 1", "The Flood"]);
  expect(await readFile(file, "utf8")).toBe(text);
  expect(app.pageErrors).toEqual([]);
});
