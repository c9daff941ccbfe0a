// Where a jump from the project search lands: on the very word in a chapter,
// with F3 going on through the matches and the hits, and on a card far down
// the outline, centred once the board has grown.
import type { Locator, Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";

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

async function searchAndOpen(page: Page, query: string) {
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Search this project…").fill(query);
  await page.locator(".search-hit").first().waitFor();
  await page.keyboard.press("Enter");
}

it("lands a jump from the manuscript on a story point far down the outline with the card centred", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Deep Outline");
  await app.call("WriteOutline", book, storyPoints(60));

  await searchAndOpen(page, "beat 55");
  await page.locator('.card.highlighted[data-node-id="n55"]').waitFor();
  const target = page.locator('.card[data-node-id="n55"]');
  const board = page.locator(".outline-scroll");
  // Settled: the card stays where it is, in the middle of the board.
  let last = NaN;
  await expect
    .poll(async () => {
      const now = await centreY(target);
      const still = Math.abs(now - last) < 0.5;
      last = now;
      return still;
    }, { timeout: 5000, interval: 200 })
    .toBe(true);
  expect(Math.abs((await centreY(target)) - (await centreY(board)))).toBeLessThan(4);
  expect(app.pageErrors).toEqual([]);
});
