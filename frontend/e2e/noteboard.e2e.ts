// The note board, the trash and project search as a writer uses them: notes
// pinned and joined, a notes file imported, a note deleted and restored with
// its threads, documents and board items restored or kept in the trash when
// they cannot go back, and Ctrl+F finding a word across the book and jumping
// to it.
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";

interface BoardFile {
  defaultColor: string;
  notes: { id: string; x: number; y: number; w: number; h: number; color: string; text: string }[];
  threads: { id: string; from: string; to: string }[];
}

const readBoard = async (book: string): Promise<BoardFile> =>
  JSON.parse(await readFile(join(book, "noteboard.json"), "utf8")) as BoardFile;

const openSection = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label }).click();

async function centreOf(locator: Locator) {
  const box = await locator.boundingBox();
  if (!box) throw new Error("not shown");
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function dragBy(page: Page, handle: Locator, to: { x: number; y: number }) {
  const from = await centreOf(handle);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
}

const note = (page: Page, text: string) => page.locator(".sticky-note", { has: page.locator(`textarea:text-is("${text}")`) });

it("pins notes, joins them, imports a file of lines, and brings a deleted note back with its threads", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Cork Notes");
  await openSection(page, "Note Board");
  await page.getByText("Add a sticky note to start pinning ideas").waitFor();

  await page.getByRole("button", { name: "+ Sticky note" }).click();
  await page.getByPlaceholder("Note…").fill("Storm at sea");
  // The second note comes at the same spot; move it aside by its head bar.
  await page.getByRole("button", { name: "+ Sticky note" }).click();
  const second = page.locator(".sticky-note").nth(1);
  const head = await centreOf(second.locator(".note-head"));
  await dragBy(page, second.locator(".note-head"), { x: head.x + 300, y: head.y + 100 });
  await second.locator("textarea").fill("The lighthouse");

  // Draw a thread from the first note's squiggle onto the second note.
  await dragBy(page, note(page, "Storm at sea").locator(".note-squiggle"), await centreOf(note(page, "The lighthouse").locator("textarea")));
  await expect.poll(async () => (await readBoard(book)).threads.length).toBe(1);
  // Once more, the other way: the two are joined already, nothing is added.
  await dragBy(page, note(page, "The lighthouse").locator(".note-squiggle"), await centreOf(note(page, "Storm at sea").locator("textarea")));
  await page.getByText("Saved").waitFor();
  let saved = await readBoard(book);
  expect(saved.notes.map((n) => n.text)).toEqual(["Storm at sea", "The lighthouse"]);
  expect(saved.threads).toEqual([{ id: saved.threads[0]?.id, from: saved.notes[0]?.id, to: saved.notes[1]?.id }]);
  expect(saved.notes[1]?.x).toBe((saved.notes[0]?.x ?? 0) + 300);

  // A new default colour goes to the notes made from an imported file.
  await page.getByRole("button", { name: "Default color #6a86b0" }).click();
  const lines = join(app.home, "ideas.txt");
  await writeFile(lines, "A ghost ship\r\n\r\n   The keeper's log  \nFog\n");
  await app.queueDialogAnswers([lines]);
  await page.getByRole("button", { name: "Import notes" }).click();
  await expect.poll(async () => (await readBoard(book)).notes.length).toBe(5);
  saved = await readBoard(book);
  expect(saved.defaultColor).toBe("#6a86b0");
  expect(saved.notes.slice(2).map((n) => [n.text, n.color])).toEqual([
    ["A ghost ship", "#6a86b0"],
    ["The keeper's log", "#6a86b0"],
    ["Fog", "#6a86b0"],
  ]);
  const [ghost, keeper, fog] = saved.notes.slice(2);
  expect([keeper!.x - ghost!.x, fog!.y - ghost!.y]).toEqual([224, 184]);

  // Join the lighthouse to the ghost ship too, then delete the lighthouse.
  await dragBy(page, note(page, "A ghost ship").locator(".note-squiggle"), await centreOf(note(page, "The lighthouse").locator("textarea")));
  await expect.poll(async () => (await readBoard(book)).threads.length).toBe(2);
  await note(page, "The lighthouse").getByRole("button", { name: "Delete note" }).click();
  await expect.poll(async () => (await readBoard(book)).threads.length).toBe(0);
  expect((await readBoard(book)).notes.map((n) => n.text)).not.toContain("The lighthouse");

  await openSection(page, "Trash");
  const row = page.locator(".trash-row", { hasText: "The lighthouse" });
  await expect.poll(() => row.locator(".trash-details").textContent()).toMatch(/^sticky note · /);
  await row.getByRole("button", { name: "Restore" }).click();
  await page.getByText("The trash is empty.").waitFor();

  await openSection(page, "Note Board");
  await note(page, "The lighthouse").waitFor();
  saved = await readBoard(book);
  expect(saved.notes.map((n) => n.text)).toEqual(["Storm at sea", "The lighthouse", "A ghost ship", "The keeper's log", "Fog"]);
  expect(saved.threads).toHaveLength(2);
  expect(page.locator(".thread-line")).toBeTruthy();
  expect(await page.locator(".thread-line").count()).toBe(2);

  // A thread is selected by a click and deleted with the Delete key.
  await page.locator(".thread-hit").first().click({ force: true });
  await page.getByRole("button", { name: "Delete thread" }).waitFor();
  await page.keyboard.press("Delete");
  await expect.poll(async () => (await readBoard(book)).threads.length).toBe(1);
  expect(app.pageErrors).toEqual([]);
});

it("restores a chapter, keeps a pin whose map is gone in the trash, and empties the trash", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Ash Maps");
  await app.call("WriteChapter", book, "chapter-02.md", "# The Harbour\n\nGulls.");
  await app.call("DeleteChapter", book, "chapter-02.md");
  const pin = { id: "p1", x: 0.5, y: 0.5, type: "town", label: "Oakhaven", entryId: "" };
  await app.call("DeleteItem", book, "pin", "Oakhaven", JSON.stringify({ parent: "m-gone", index: 0, item: pin }));

  await openSection(page, "Trash");
  const titles = () => page.locator(".trash-title").allTextContents();
  await expect.poll(titles).toEqual(["⬤ Oakhaven", "§ The Harbour"]);
  await page.locator(".trash-row", { hasText: "The Harbour" }).getByRole("button", { name: "Restore" }).click();
  await expect.poll(titles).toEqual(["⬤ Oakhaven"]);
  await openSection(page, "Manuscript");
  await page.locator(".doc-row", { hasText: "The Harbour" }).waitFor();

  // The pin's map is gone: it fails and stays where it was in the trash.
  await app.call("DeleteItem", book, "note", "Older note", JSON.stringify({ parent: "", index: 0, item: { note: { id: "n" }, threads: [] } }));
  await openSection(page, "Trash");
  await expect.poll(titles).toEqual(["▢ Older note", "⬤ Oakhaven"]);
  await page.locator(".trash-row", { hasText: "Oakhaven" }).getByRole("button", { name: "Restore" }).click();
  await page.getByRole("alert").filter({ hasText: "The map this belonged to is gone." }).waitFor();
  await expect.poll(titles).toEqual(["▢ Older note", "⬤ Oakhaven"]);

  await page.getByRole("button", { name: "Empty Trash…" }).click();
  await page.getByText("Permanently delete 2 items?").waitFor();
  await page.getByRole("button", { name: "Cancel" }).click();
  expect(await titles()).toHaveLength(2);
  await page.getByRole("button", { name: "Empty Trash…" }).click();
  await page.getByRole("button", { name: "Empty Trash", exact: true }).click();
  await page.getByText("The trash is empty.").waitFor();
  expect(app.pageErrors).toEqual([]);
});

it("selects text in a note by dragging over it, without panning the board", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Tide Notes");
  const notes = [{ id: "n", x: 100, y: 100, w: 300, h: 160, color: "#bfbfbf", text: "Storm at sea tonight" }];
  await app.call("WriteNoteBoard", book, JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  await openSection(page, "Note Board");
  const text = note(page, "Storm at sea tonight").locator("textarea");
  const before = await text.boundingBox();
  if (!before) throw new Error("not shown");

  const y = before.y + 14;
  await page.mouse.move(before.x + 8, y);
  await page.mouse.down();
  await page.mouse.move(before.x + 120, y, { steps: 8 });
  await page.mouse.up();
  expect(await text.boundingBox()).toEqual(before);
  const selected = await text.evaluate((field: HTMLTextAreaElement) => field.value.slice(field.selectionStart, field.selectionEnd));
  expect(selected.length).toBeGreaterThan(3);
  expect("Storm at sea tonight".startsWith(selected)).toBe(true);
  expect(app.pageErrors).toEqual([]);
});

it("draws only the notes near the view, and Tab brings the next note into view", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Far Notes");
  const notes = [
    { id: "near", x: 100, y: 100, w: 200, h: 160, color: "#bfbfbf", text: "Near" },
    { id: "far", x: 4000, y: 3000, w: 200, h: 160, color: "#bfbfbf", text: "Far" },
  ];
  await app.call("WriteNoteBoard", book, JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  await openSection(page, "Note Board");
  await note(page, "Near").waitFor();
  expect(await page.locator(".sticky-note").count()).toBe(1);

  await note(page, "Near").locator("textarea").focus();
  await page.keyboard.press("Tab");
  const far = page.locator('.sticky-note[data-note-id="far"]');
  await expect.poll(() => page.evaluate(() => document.activeElement?.closest(".sticky-note")?.getAttribute("data-note-id"))).toBe("far");
  const viewport = await page.locator(".noteboard-viewport").boundingBox();
  const box = await far.boundingBox();
  expect(box!.x >= viewport!.x && box!.x + box!.width <= viewport!.x + viewport!.width).toBe(true);
  expect(box!.y >= viewport!.y && box!.y + box!.height <= viewport!.y + viewport!.height).toBe(true);
  expect(app.pageErrors).toEqual([]);
});

it("finds a word across the book with Ctrl+F and jumps to it", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Lantern Bay");
  await app.call("WriteChapter", book, "chapter-02.md", "# The Quay\n\nShe lit the lantern at dusk.");
  await app.call("WriteCodexEntry", book, "entry-01.json", JSON.stringify({ version: 1, title: "Lantern Guild", body: "Keepers." }));
  const notes = [
    { id: "n-far", x: 4000, y: 3000, w: 200, h: 160, color: "#bfbfbf", text: "A green lantern on the mast" },
  ];
  await app.call("WriteNoteBoard", book, JSON.stringify({ version: 1, defaultColor: "#bfbfbf", notes, threads: [] }));
  await app.call("WriteOutline", book, JSON.stringify({ version: 1, outlines: [{ id: "o", name: "Main Plot", nodes: [{ id: "sp", kind: "point", title: "Lantern signal" }], groups: [] }] }));

  await page.keyboard.press("Control+f");
  const query = page.getByPlaceholder("Search this project…");
  await query.waitFor();
  await page.getByText("Chapters, outline notes, characters, the codex, maps and sticky notes.").waitFor();
  await query.fill("   ");
  await page.getByText("Chapters, outline notes, characters, the codex, maps and sticky notes.").waitFor();
  await query.fill("LANTERN");
  const hits = page.locator(".search-hit");
  await expect.poll(() => page.locator(".search-hit-title").allTextContents()).toEqual([
    "Lantern signal",
    "Lantern Guild",
    "A green lantern on the mast",
    "The Quay",
  ]);
  expect(await hits.nth(3).locator(".search-snippet").textContent()).toBe("She lit the lantern at dusk.");
  expect(await hits.nth(3).locator(".search-hit-kind").textContent()).toBe("Manuscript · Chapter");

  // ArrowDown stops at the last hit; the note is the one above it.
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
  await expect.poll(() => hits.nth(3).getAttribute("aria-selected")).toBe("true");
  await page.keyboard.press("ArrowUp");
  await expect.poll(() => hits.nth(2).getAttribute("aria-selected")).toBe("true");
  await page.keyboard.press("Enter");
  const far = page.locator('.sticky-note[data-note-id="n-far"]');
  await expect.poll(() => far.getAttribute("class")).toContain("highlighted");
  const viewport = await page.locator(".noteboard-viewport").boundingBox();
  const centre = await centreOf(far);
  expect(Math.abs(centre.x - (viewport!.x + viewport!.width / 2))).toBeLessThan(2);
  expect(Math.abs(centre.y - (viewport!.y + viewport!.height / 2))).toBeLessThan(2);
  await expect.poll(() => far.getAttribute("class"), { timeout: 4000 }).not.toContain("highlighted");

  // From focus mode in the manuscript, a jump to the outline ends focus mode.
  await openSection(page, "Manuscript");
  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.locator(".workspace.focus-mode").waitFor();
  await page.keyboard.press("Control+f");
  await query.fill("signal");
  await page.locator(".search-hit", { hasText: "Lantern signal" }).click();
  await page.locator(".workspace:not(.focus-mode)").waitFor();
  expect(await query.count()).toBe(0);
  expect(app.pageErrors).toEqual([]);
});
