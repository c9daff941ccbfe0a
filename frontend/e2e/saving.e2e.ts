// Saving after typing sends only the edit once the file holds the editor's
// last write, and the whole text again whenever the file changed behind it.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";
import { bodyField } from "./support/body-field";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

/** The bodies the page sends with one backend operation, from now on. */
function sentWith(page: Page, operation: string): string[] {
  const sent: string[] = [];
  page.on("request", (request) => {
    if (request.url().endsWith(`/api/call/${operation}`)) sent.push(request.postData() ?? "");
  });
  return sent;
}

it("sends only the edit, and after a change behind the editor the later whole write wins", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Small Saves");
  const chapter = join(book, "manuscript", "chapter-01.md");
  const wholes = sentWith(page, "WriteChapter");
  const changes = sentWith(page, "WriteDocumentChange");
  const saved = () => page.getByText("Saved", { exact: true }).waitFor();

  await bodyField(page).click();
  await page.keyboard.type("The ship left at dawn.");
  await expect.poll(() => readFileSync(chapter, "utf8")).toBe("# Chapter 1\n\nThe ship left at dawn.");
  await saved();
  expect(wholes).toHaveLength(1);

  await page.keyboard.type(" Gulls 🐦 followed.");
  await expect.poll(() => readFileSync(chapter, "utf8")).toBe("# Chapter 1\n\nThe ship left at dawn. Gulls 🐦 followed.");
  await saved();
  expect(wholes).toHaveLength(1);
  expect(changes).toHaveLength(1);
  expect(changes[0]).toContain('," Gulls 🐦 followed."]');
  expect(changes[0]).not.toContain("The ship");

  // Another program rewrites the file: the next change is refused and the
  // whole text written at once.
  writeFileSync(chapter, "# Chapter 1\n\nWritten elsewhere.\n");
  await page.keyboard.type(" Land.");
  const typed = "# Chapter 1\n\nThe ship left at dawn. Gulls 🐦 followed. Land.";
  await expect.poll(() => readFileSync(chapter, "utf8")).toBe(typed);
  await saved();
  expect(changes).toHaveLength(2);
  expect(wholes).toHaveLength(2);

  // And the one after that is a change again, on the text just written.
  await page.keyboard.press("Backspace");
  await page.keyboard.type("!");
  await expect.poll(() => readFileSync(chapter, "utf8")).toBe(typed.slice(0, -1) + "!");
  expect(changes).toHaveLength(3);
  expect(wholes).toHaveLength(2);
});
