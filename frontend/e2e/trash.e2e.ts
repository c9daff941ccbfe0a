// Restoring from the trash when the item cannot simply go back: a kind from a
// newer version, an id its board holds by now, and the order of the steps
// that keeps a board item in the trash until its board has it.
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, holdNextCall, startApp, type App } from "./support/app";

const openSection = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label }).click();

const readJson = async (file: string): Promise<unknown> => JSON.parse(await readFile(file, "utf8"));

const listTrash = async (app: App, book: string) => (await app.call("ListTrash", book)) as { id: string; title: string }[];

async function restoreRow(page: Page, title: string) {
  await openSection(page, "Trash");
  await page.locator(".trash-row", { hasText: title }).getByRole("button", { name: "Restore" }).click();
}

it("keeps an item of a kind it does not know in the trash and says why", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Far Future");
  await app.call("DeleteItem", book, "evil-future-kind", "From later", '{"parent": "", "index": 0, "item": {"id": "x"}}');

  await restoreRow(page, "From later");
  await page
    .getByRole("alert")
    .filter({ hasText: "This item comes from a newer version of Oakscribe and can't be put back here" })
    .waitFor();
  await expect.poll(() => page.locator(".trash-title").allTextContents()).toEqual(["§ From later"]);
  const [entry] = await listTrash(app, book);
  expect(await readFile(join(book, ".trash", "items", `${entry?.id}.json`), "utf8")).toBe(
    '{"parent": "", "index": 0, "item": {"id": "x"}}',
  );
  expect(app.pageErrors).toEqual([]);
});

it("gives a restored note a new id when its board holds that id by now, keeping both notes", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Twin Notes");
  const note = (text: string) => ({ id: "dup", x: 40, y: 40, w: 200, h: 160, color: "#bfbfbf", text });
  await app.call("DeleteItem", book, "note", "Trashed twin", JSON.stringify({ parent: "", index: 0, item: { note: note("Trashed twin"), threads: [] } }));
  await writeFile(join(book, "noteboard.json"), JSON.stringify({ defaultColor: "#bfbfbf", notes: [note("Twin on the board")], threads: [] }));

  await restoreRow(page, "Trashed twin");
  await page.getByText("The trash is empty.").waitFor();
  const board = (await readJson(join(book, "noteboard.json"))) as { notes: { id: string; text: string }[] };
  expect(board.notes.map((held) => held.text)).toEqual(["Trashed twin", "Twin on the board"]);
  expect(board.notes[1]?.id).toBe("dup");
  expect(board.notes[0]?.id).not.toBe("dup");

  await openSection(page, "Note Board");
  await expect.poll(() => page.locator(".sticky-note textarea").evaluateAll((fields) => fields.map((field) => (field as HTMLTextAreaElement).value))).toEqual([
    "Trashed twin",
    "Twin on the board",
  ]);
  expect(app.pageErrors).toEqual([]);
});

it("writes a restored pin into its map before it takes the pin out of the trash", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Pinned Down");
  const atlasFile = join(book, "worldbuilding", "atlas.json");
  await writeFile(atlasFile, JSON.stringify({ maps: [{ id: "m1", name: "North", mapImage: "", pins: [], regions: [] }] }));
  const pin = { id: "p1", x: 0.25, y: 0.75, type: "town", label: "Oakhaven", entryId: "" };
  await app.call("DeleteItem", book, "pin", "Oakhaven", JSON.stringify({ parent: "m1", index: 0, item: pin }));

  const discarding = await holdNextCall(page, "DiscardTrashItem");
  await restoreRow(page, "Oakhaven");
  await discarding.reached;
  // The map has the pin back while the trash still holds it.
  const pinsNow = async () => ((await readJson(atlasFile)) as { maps: { pins: unknown[] }[] }).maps[0]?.pins;
  expect(await pinsNow()).toEqual([pin]);
  expect((await listTrash(app, book)).map((entry) => entry.title)).toEqual(["Oakhaven"]);

  discarding.release();
  await page.getByText("The trash is empty.").waitFor();
  expect(await listTrash(app, book)).toEqual([]);
  expect(await pinsNow()).toEqual([pin]);
  expect(app.pageErrors).toEqual([]);
});
