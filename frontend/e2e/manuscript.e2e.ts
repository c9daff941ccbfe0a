import { readFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";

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
  await page.getByPlaceholder("Start writing…").fill("The tide came in twice that night. Nobody on the island slept.");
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
