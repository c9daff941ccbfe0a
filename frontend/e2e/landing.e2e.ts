// Where a jump from the project search lands: on the very word in a chapter,
// with F3 going on through the matches and the hits, and on a card far down
// the outline, centred once the board has grown.
import type { Locator, Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";
import { bodyField, bodySelection, bodyText, selectBody } from "./support/body-field";

async function centreY(element: Locator): Promise<number> {
  const box = await element.boundingBox();
  if (!box) throw new Error("not on screen");
  return box.y + box.height / 2;
}

/** Story points "Beat 1"…; after the first few, each has a note of several lines, taller than the board guesses. */
function storyPoints(count: number): string {
  const note = (i: number) => (i < 5 ? "" : "one\ntwo\nthree\nfour");
  const nodes = Array.from({ length: count }, (_, i) => ({ id: `n${i + 1}`, kind: "point", title: `Beat ${i + 1}`, note: note(i), file: "" }));
  return JSON.stringify({ version: 1, outlines: [{ id: "outline-1", name: "Main Plot", nodes, groups: [] }] });
}

/** A body of `words` words in paragraphs of fifty, with `word` as the words numbered in `at` (from 1). */
function prose(words: number, word: string, at: readonly number[]): string {
  const all = Array.from({ length: words }, (_, i) => (at.includes(i + 1) ? word : i % 7 === 6 ? "sea." : "the"));
  const paragraphs: string[] = [];
  for (let i = 0; i < all.length; i += 50) paragraphs.push(all.slice(i, i + 50).join(" "));
  return paragraphs.join("\n\n");
}

/** Where the nth occurrence (from 0) of `word` stands in `text`. */
function nth(text: string, word: string, n: number): number {
  let at = -1;
  for (let i = 0; i <= n; i++) at = text.indexOf(word, at + 1);
  return at;
}

/** Whether the body's selection is drawn inside the field's visible part, and how far its middle is from the field's. */
function selectionOnScreen(page: Page): Promise<{ inside: boolean; offCentre: number }> {
  return bodyField(page).evaluate((field) => {
    const box = document.getSelection()!.getRangeAt(0).getBoundingClientRect();
    const view = field.getBoundingClientRect();
    const inside = box.height > 0 && box.top >= view.top && box.bottom <= view.top + field.clientHeight;
    return { inside, offCentre: Math.abs(box.top + box.height / 2 - (view.top + field.clientHeight / 2)) };
  });
}

/** Searches for `query` and opens hit `index` (from 0) with the keyboard. */
async function searchAndOpen(page: Page, query: string, index = 0) {
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Search this project…").fill(query);
  await page.locator(".search-hit").nth(index).waitFor();
  for (let i = 0; i < index; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
}

/** The element's centre once it has stood still a moment. */
async function settledCentreY(element: Locator): Promise<number> {
  let last = NaN;
  await expect
    .poll(
      async () => {
        const now = await centreY(element);
        const still = Math.abs(now - last) < 0.5;
        last = now;
        return still;
      },
      { timeout: 5000, interval: 200 },
    )
    .toBe(true);
  return last;
}

it("lands a jump from the manuscript on a story point far down the outline with the card centred, and F3 goes on to the next hit", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Deep Outline");
  await app.call("WriteOutline", book, storyPoints(60));
  const board = page.locator(".outline-scroll");
  const card = (title: string) => page.locator(`.card[data-node-id="n${title.replace("Beat ", "")}"]`);

  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Search this project…").fill("beat 5");
  await expect.poll(() => page.locator(".search-hit").count()).toBe(11);
  const titles = await page.locator(".search-hit-title").allTextContents();
  const at = titles.indexOf("Beat 55");
  for (let i = 0; i < at; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await card("Beat 55").and(page.locator(".highlighted")).waitFor();
  expect(Math.abs((await settledCentreY(card("Beat 55"))) - (await centreY(board)))).toBeLessThan(4);

  // Outside an editor, F3 opens the next hit.
  await page.keyboard.press("F3");
  const next = titles[(at + 1) % titles.length]!;
  await card(next).and(page.locator(".highlighted")).waitFor();
  expect(Math.abs((await settledCentreY(card(next))) - (await centreY(board)))).toBeLessThan(4);
  expect(app.pageErrors).toEqual([]);
});

it("lands a jump on the very word deep in a chapter, selected, and F3 goes on through the matches, a title's first, and round the hits", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Landing");
  const harbour = prose(5000, "lighthouse", [4000, 4500]);
  await app.call("WriteChapter", book, "chapter-02.md", `# Harbour\n\n${harbour}`);
  // Its title holds the word, so it is the first hit.
  await app.call("WriteChapter", book, "chapter-03.md", "# Lighthouse Row\n\nNo lighthouse here, only lamps.");
  const title = page.getByLabel("Title", { exact: true });
  const titleSelection = () =>
    title.evaluate((input: HTMLInputElement) => [document.activeElement === input, input.selectionStart, input.selectionEnd]);

  // The second hit: the 4,000th word, selected and in the middle of the field.
  await searchAndOpen(page, "lighthouse", 1);
  await expect.poll(() => title.inputValue()).toBe("Harbour");
  const first = nth(harbour, "lighthouse", 0);
  await expect.poll(async () => (await bodySelection(page)).slice(0, 2)).toEqual([first, first + 10]);
  await expect.poll(async () => (await selectionOnScreen(page)).offCentre).toBeLessThan(20);
  expect((await selectionOnScreen(page)).inside).toBe(true);

  // Typing replaces it.
  await page.keyboard.type("beacon");
  await expect.poll(async () => (await bodyText(page)).slice(first - 4, first + 6)).toBe("the beacon");

  // F3: the next match in the chapter, then round to the first hit, in its title, then in its body.
  await page.keyboard.press("F3");
  const second = nth(harbour, "lighthouse", 1) - 4;
  await expect.poll(async () => (await bodySelection(page)).slice(0, 2)).toEqual([second, second + 10]);
  expect((await selectionOnScreen(page)).inside).toBe(true);
  await page.keyboard.press("F3");
  await expect.poll(() => title.inputValue()).toBe("Lighthouse Row");
  await expect.poll(titleSelection).toEqual([true, 0, 10]);
  await page.keyboard.press("F3");
  await expect.poll(async () => (await bodySelection(page)).slice(0, 2)).toEqual([3, 13]);
  // Shift+F3 goes back the same way, into the previous hit's last match.
  await page.keyboard.press("Shift+F3");
  await expect.poll(titleSelection).toEqual([true, 0, 10]);
  await page.keyboard.press("Shift+F3");
  await expect.poll(() => title.inputValue()).toBe("Harbour");
  await expect.poll(async () => (await bodySelection(page)).slice(0, 2)).toEqual([second, second + 10]);
  expect((await selectionOnScreen(page)).inside).toBe(true);

  // In focus mode (the text drawn by the dimming layer), a jump into the chapter already open lands too.
  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.locator(".workspace.focus-mode").waitFor();
  await selectBody(page, 0);
  await searchAndOpen(page, "lighthouse", 1);
  await expect.poll(async () => (await bodySelection(page)).slice(0, 2)).toEqual([second, second + 10]);
  await expect.poll(async () => (await selectionOnScreen(page)).offCentre).toBeLessThan(20);
  await page.keyboard.type("lamp");
  await expect.poll(async () => (await bodyText(page)).slice(second - 4, second + 5)).toBe("the lamp\n");
  expect(app.pageErrors).toEqual([]);
});
