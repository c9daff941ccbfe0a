// Project search on the backend's index, and replace across the book, in
// Chromium through the dev server, checked on the page and on disk.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, holdNextCall, startApp } from "./support/app";
import { bodyField, bodyText } from "./support/body-field";

const manuscriptFile = (book: string, name: string) =>
  join(book, "manuscript", ...(name.startsWith("scene") ? ["scenes", name] : [name]));
const bytes = (book: string, name: string) => readFileSync(manuscriptFile(book, name), "utf8");
const HINT = "Chapters, outline notes, characters, the codex, maps and sticky notes.";

async function openSearch(page: Page) {
  await page.keyboard.press("Control+f");
  const query = page.getByPlaceholder("Search this project…");
  await query.waitFor();
  return query;
}

const hitTitles = (page: Page) => page.locator(".search-hit-title").allTextContents();
const kindLines = (page: Page) => page.locator(".search-hit-kind").allTextContents();

it("searches the book through the panel with its switches, and a hit opens its chapter", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Harbour Town");
  // The accent written precomposed, plain, and as a combining mark.
  await app.call("WriteChapter", book, "chapter-02.md", "# The Quay\n\nA café, the Café Rouge, a cafe and a cafe\u0301. İstanbul waited.\n");
  const notes = Array.from({ length: 90 }, (_, i) => ({ id: `n${i}`, x: 0, y: i * 200, text: `lantern ${i}` }));
  await app.call("WriteNoteBoard", book, JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));

  const query = await openSearch(page);
  await page.getByText(HINT).waitFor();
  await query.fill("cafe");
  await expect.poll(() => kindLines(page)).toEqual(["Manuscript · Chapter · 4 matches"]);
  expect(await page.locator(".search-snippet mark").textContent()).toBe("café");

  const accents = page.getByLabel("Match accents");
  await accents.check();
  await expect.poll(() => kindLines(page)).toEqual(["Manuscript · Chapter"]);
  await query.fill("Café");
  await expect.poll(() => kindLines(page)).toEqual(["Manuscript · Chapter · 3 matches"]);
  await page.getByLabel("Match case").check();
  await expect.poll(() => kindLines(page)).toEqual(["Manuscript · Chapter"]);
  await page.getByLabel("Match case").uncheck();
  await query.fill("caf");
  await expect.poll(() => kindLines(page)).toEqual(["Manuscript · Chapter · 4 matches"]);
  await page.getByLabel("Whole word").check();
  await page.getByText("No matches.").waitFor();
  await page.getByLabel("Whole word").uncheck();
  await query.fill("istanbul");
  await expect.poll(() => hitTitles(page)).toEqual(["The Quay"]);

  // More hits than are shown: the counts say so.
  await query.fill("LANTERN");
  await expect.poll(() => page.locator(".search-hit").count()).toBe(80);
  await page.getByText("90 matches in 90 places; the first 80 are shown.").waitFor();

  // Bad input: each gets an answer, none an error.
  for (const [typed, shows] of [
    ["x".repeat(5000), "No matches."],
    ["     ", HINT],
    [".*(a[", "No matches."],
    ["\uD83D", "No matches."],
  ] as const) {
    await query.fill(typed);
    await page.getByText(shows, { exact: true }).waitFor();
  }

  await query.fill("waited");
  await page.locator(".search-hit", { hasText: "The Quay" }).click();
  expect(await query.count()).toBe(0);
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("The Quay");

  // The switches stay as they were left while the app runs.
  await openSearch(page);
  expect(await page.getByLabel("Match accents").isChecked()).toBe(true);
  expect(await page.getByLabel("Whole word").isChecked()).toBe(false);
  expect(app.pageErrors).toEqual([]);
});

it("replaces across the book with an unticked hit, leaves a file changed since the preview, and undoes it byte for byte", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Replace Me");
  const quay = "# Anna\n\nAnna met Anna at the gate.\n";
  await app.call("WriteChapter", book, "chapter-02.md", quay);
  await app.call("WriteScene", book, "scene-1.md", "# Harbour\n\nAnna sails.\n");
  // The open chapter holds text whose write has not reached the file when the preview is asked for.
  const write = await holdNextCall(page, "WriteChapter");
  await bodyField(page).click();
  await page.keyboard.type("Anna waits.");

  const query = await openSearch(page);
  await page.keyboard.press("Control+h");
  const replacement = page.getByPlaceholder("Replace with");
  await query.fill("anna");

  // Emptying a title is warned of first.
  await page.getByRole("button", { name: "Replace all…" }).click();
  await write.reached;
  expect(await page.locator(".replace-summary").count()).toBe(0);
  write.release();
  await page.getByText("5 matches in 3 documents").waitFor();
  await page.getByText("Replace changes chapters and scenes only.").waitFor();
  expect(await page.locator(".replace-warning").first().textContent()).toBe("This leaves the title empty.");
  expect(bytes(book, "chapter-01.md")).toBe("# Chapter 1\n\nAnna waits.");
  await page.getByRole("button", { name: "Cancel" }).click();

  await replacement.fill("Hanna");
  await page.getByRole("button", { name: "Replace all…" }).click();
  await page.getByText("5 matches in 3 documents").waitFor();
  expect(await page.locator(".replace-warning").count()).toBe(0);
  // The second match in the body of chapter 2 stays.
  await page.locator(".replace-document").nth(1).locator(".replace-match input").nth(2).uncheck();
  await page.getByRole("button", { name: "Replace 4" }).waitFor();
  // Changed behind the preview's back: left alone, and said so.
  const scene = "# Harbour\n\nAnna sails at dawn.\n";
  await app.call("WriteScene", book, "scene-1.md", scene);
  await page.getByRole("button", { name: "Replace 4" }).click();

  await page.getByText("Replaced 3 matches in 2 documents.").waitFor();
  await page.getByText("Changed since the preview, so left alone: scene-1.md.").waitFor();
  const versionLine = existsSync(join(book, ".git")) ? "A version was saved before the replace." : "No version was saved before the replace.";
  await page.getByText(versionLine).waitFor();
  expect(bytes(book, "chapter-01.md")).toBe("# Chapter 1\n\nHanna waits.");
  expect(bytes(book, "chapter-02.md")).toBe("# Hanna\n\nHanna met Anna at the gate.\n");
  expect(bytes(book, "scene-1.md")).toBe(scene);
  // The open editor was read again.
  await expect.poll(() => bodyText(page)).toBe("Hanna waits.");

  // The search sees the replaced text at once.
  await query.fill("hanna");
  await expect.poll(() => hitTitles(page)).toEqual(["Hanna", "Chapter 1"]);

  await page.getByRole("button", { name: "Undo replace" }).click();
  await page.getByText("Undid the replace in 2 documents.").waitFor();
  expect(bytes(book, "chapter-01.md")).toBe("# Chapter 1\n\nAnna waits.");
  expect(bytes(book, "chapter-02.md")).toBe(quay);
  expect(bytes(book, "scene-1.md")).toBe(scene);
  await expect.poll(() => bodyText(page)).toBe("Anna waits.");
  expect(await page.getByRole("button", { name: "Undo replace" }).count()).toBe(0);
  // The pressed button is gone; the panel's keys still work.
  await page.keyboard.press("Escape");
  expect(await query.count()).toBe(0);
  expect(app.pageErrors).toEqual([]);
});

it("after a replace the document open stays open, not the one a search jumped to before", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Stay Open");
  await app.call("WriteChapter", book, "chapter-02.md", "# Quay\n\nAnna met Bo.\n");
  await page.locator(".sidebar").getByRole("button", { name: "Outline" }).click();
  await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();

  const query = await openSearch(page);
  await query.fill("bo");
  await page.locator(".search-hit").first().click();
  await expect.poll(() => page.locator(".editor-title").inputValue()).toBe("Quay");
  await page.locator(".doc-row", { hasText: "Chapter 1" }).click();
  await expect.poll(() => page.locator(".editor-title").inputValue()).toBe("Chapter 1");

  await (await openSearch(page)).fill("bo");
  await page.keyboard.press("Control+h");
  await page.getByPlaceholder("Replace with").fill("Bob");
  await page.getByRole("button", { name: "Replace all…" }).click();
  await page.getByRole("button", { name: "Replace 1" }).click();
  await page.getByText("Replaced 1 match in 1 document.").waitFor();
  await page.keyboard.press("Escape");
  expect(bytes(book, "chapter-02.md")).toBe("# Quay\n\nAnna met Bob.\n");
  await expect.poll(() => page.locator(".editor-title").inputValue()).toBe("Chapter 1");
  expect(app.pageErrors).toEqual([]);
});
