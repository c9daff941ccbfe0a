// A chapter of 100,000 words: it opens with only what is near the view laid
// out, and the writer works at its end as in a short one.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";
import { bodyField as body, bodySelection, bodyText, selectBody } from "./support/body-field";

/** Paragraphs of ten-word sentences, a blank line between them. */
function prose(words: number): string {
  const sentence = "The quiet house stood at the edge of the field.";
  const paragraph = Array.from({ length: 8 }, () => sentence).join(" ");
  return Array.from({ length: words / 80 }, () => paragraph).join("\n\n");
}

// Whether the last lines of the field and of the overlay are laid out (the
// overlay makes a block's lines only once it comes near the view), and how
// far apart they stand.
const ends = (page: Page) =>
  page.evaluate(() => {
    const field = document.querySelector(".editor-body")!;
    const overlay = document.querySelector(".segment-overlay")!;
    const lastLine = (root: Element) => root.lastElementChild!.lastElementChild;
    const drawn = (root: Element) => lastLine(root)?.checkVisibility({ contentVisibilityAuto: true }) ?? false;
    const shown = { field: drawn(field), overlay: drawn(overlay) };
    const top = (root: Element) => lastLine(root)?.getBoundingClientRect().top ?? NaN;
    return { ...shown, gap: top(field) - top(overlay) };
  });

it("opens a 100,000-word chapter and takes typing, undo and select-all at its end", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "Long");
  const text = prose(100_000);
  await app.call("WriteChapter", project, "chapter-01.md", `# Long\n\n${text}`);
  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Long");

  // Opened at its top: the end is neither laid out in the field nor in the overlay.
  await expect.poll(() => ends(page)).toMatchObject({ field: false, overlay: false });

  // A selection placed by a script in the middle, where the blocks were not
  // shown yet: they take their lines, and the selection stays on its text.
  const [from, to] = [text.length / 2 - 500, text.length / 2 + 500];
  await selectBody(page, from, to);
  await expect.poll(() => bodySelection(page)).toEqual([from, to, text]);
  const inLine = await body(page).evaluate((field) => {
    const line = document.getSelection()?.focusNode?.parentElement;
    return line?.parentElement?.parentElement === field;
  });
  expect(inLine).toBe(true);

  await body(page).click();
  await body(page).press("Control+End");
  await page.keyboard.type(" The end.");
  const typed = `${text} The end.`;
  expect(await bodySelection(page)).toEqual([typed.length, typed.length, typed]);
  // The end is on screen, the overlay's lines level with the field's.
  await expect.poll(() => ends(page)).toEqual({ field: true, overlay: true, gap: 0 });
  await page.getByText("Saved", { exact: true }).waitFor();
  const file = join(project, "manuscript", "chapter-01.md");
  expect(readFileSync(file, "utf8")).toBe(`# Long\n\n${typed}`);

  await page.keyboard.press("Control+z");
  await expect.poll(() => bodyText(page)).toBe(text);
  await expect.poll(() => readFileSync(file, "utf8")).toBe(`# Long\n\n${text}`);

  await body(page).press("Control+a");
  expect(await bodySelection(page)).toEqual([0, text.length, text]);
  await page.keyboard.type("Anew.");
  expect(await bodySelection(page)).toEqual([5, 5, "Anew."]);
  await expect.poll(() => readFileSync(file, "utf8")).toBe("# Long\n\nAnew.");
  expect((await page.locator(".segment-overlay").textContent()) ?? "").toBe("Anew.\u200B");
  expect(app.pageErrors).toEqual([]);
});
