import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const COUNT = 100_000;
const numbered = (index: number) => String(index + 1).padStart(6, "0");

/** COUNT files written a batch at a time. */
async function writeMany(folder: string, name: (index: number) => string, content: (index: number) => string) {
  await mkdir(folder, { recursive: true });
  for (let start = 0; start < COUNT; start += 2_000) {
    const batch = Array.from({ length: Math.min(2_000, COUNT - start) }, (_, offset) => start + offset);
    await Promise.all(batch.map((index) => writeFile(join(folder, name(index)), content(index))));
  }
}

const sidebar = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label });

/** Scrolls the list column to its end. */
async function scrollToEnd(page: Page, list: string) {
  await page.locator(`${list} .doc-column-scroll`).evaluate((column) => (column.scrollTop = column.scrollHeight));
}

it.each([
  {
    section: "Characters",
    list: ".characters",
    fill: (book: string) =>
      writeMany(
        join(book, "characters"),
        (index) => `c${numbered(index)}.json`,
        (index) => JSON.stringify({ name: `Person ${numbered(index)}` }),
      ),
    first: "Person 000001",
    last: `Person ${numbered(COUNT - 1)}`,
  },
  {
    section: "World Building",
    list: ".codex",
    fill: (book: string) =>
      writeMany(
        join(book, "worldbuilding", "codex"),
        (index) => `e${numbered(index)}.json`,
        (index) => JSON.stringify({ title: `Place ${numbered(index)}`, category: index % 2 ? "Towns" : "Rivers" }),
      ),
    first: "Place 000001",
    last: `Place ${numbered(COUNT - 1)}`,
  },
])("lists $section of 100,000 files with only the rows in view mounted", async ({ section, list, fill, ...rows }) => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Crowd");
  await fill(book);
  await sidebar(page, section).click();

  const mounted = page.locator(`${list} .doc-row`);
  await mounted.filter({ hasText: rows.first }).waitFor({ timeout: 30_000 });
  expect(await mounted.count()).toBeLessThan(100);
  await scrollToEnd(page, list);
  await mounted.filter({ hasText: rows.last }).waitFor();
  expect(await mounted.count()).toBeLessThan(100);

  // A far row opens like any other.
  await mounted.filter({ hasText: rows.last }).getByRole("button", { name: rows.last }).click();
  await page.getByRole("heading", { name: rows.last }).waitFor();
  expect(app.pageErrors).toEqual([]);
});

it("lists a book of 100,000 chapters with only the rows in view mounted, and moves the last one by keys", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Saga");
  await writeMany(
    join(book, "manuscript"),
    (index) => `chapter-${numbered(index)}.md`,
    (index) => `# Part ${numbered(index)}\n\nWords.\n`,
  );
  await sidebar(page, "Outline").click();
  await sidebar(page, "Manuscript").click();

  const rows = page.locator(".doc-list-chapter .doc-row");
  await rows.filter({ hasText: "Part 000001" }).waitFor({ timeout: 60_000 });
  expect(await rows.count()).toBeLessThan(100);
  await scrollToEnd(page, ".manuscript");
  const lastTitle = `Part ${numbered(COUNT - 1)}`;
  const lastRow = rows.filter({ hasText: lastTitle }).getByRole("button", { name: lastTitle });
  await lastRow.waitFor();
  expect(await rows.count()).toBeLessThan(100);

  // Alt+Up puts it before the one above, and the keyboard focus stays on it.
  await lastRow.focus();
  await page.keyboard.press("Alt+ArrowUp");
  const titles = page.locator(".doc-list-chapter .doc-row-title");
  const lastTwo = () => titles.evaluateAll((shown) => shown.slice(-2).map((title) => title.textContent));
  await expect.poll(lastTwo).toEqual([lastTitle, `Part ${numbered(COUNT - 2)}`]);
  expect(await page.evaluate(() => document.activeElement?.textContent)).toContain(lastTitle);
  expect(app.pageErrors).toEqual([]);
});
