import { readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const sidebar = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label });
const listed = (page: Page) => page.locator(".characters .doc-row-title").allTextContents();
const row = (page: Page, name: string) => page.locator(".characters .doc-row", { hasText: name });

async function sheetFile(book: string, file: string): Promise<Record<string, unknown>> {
  return JSON.parse(await readFile(join(book, "characters", file), "utf8"));
}

it("creates a character, fills the sheet in and keeps an edit made just before switching", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Cast List");
  await sidebar(page, "Characters").click();
  await page.getByText("No characters yet — create one to start building your cast.").waitFor();

  await page.getByRole("button", { name: "+ New Character" }).click();
  // An empty sheet opens as a form.
  const name = page.getByPlaceholder("Character name");
  await name.fill("Kaylee Frye");
  await page.getByRole("button", { name: "+ Add pronunciation" }).click();
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("placeholder"))).toBe("e.g. KAY-lee · /ˈkeɪli/");
  await page.keyboard.type("KAY-lee");
  await page.getByPlaceholder("e.g. Protagonist, Antagonist, Mentor").fill("Mechanic");
  await page.getByPlaceholder("A short summary of who they are.").fill("Keeps the engine alive.\nLoves strawberries.");

  await page.getByRole("button", { name: "+ Add Attribute" }).click();
  await page.getByPlaceholder("Attribute name").fill("Courage");
  await page.getByLabel("Attribute type").selectOption("scale");
  await page.getByLabel("Value").fill("12");
  await expect.poll(() => row(page, "Kaylee Frye").count()).toBe(1);
  await page.getByText("Saved").waitFor();

  const written = await sheetFile(book, "character-01.json");
  expect(written).toEqual({
    version: 1,
    name: "Kaylee Frye",
    pronunciation: "KAY-lee",
    role: "Mechanic",
    bio: "Keeps the engine alive.\nLoves strawberries.",
    attrs: [{ id: expect.any(String), label: "Courage", type: "scale", value: "12", min: 1, max: 10 }],
    arc: [],
  });
  expect(await readFile(join(book, "characters", "character-01.json"), "utf8")).toMatch(/^\{\n  "version": 1,\n  "name"[\s\S]*\n\}\n$/);

  // View mode: a full track and "12 / 10".
  await page.getByRole("button", { name: "Done" }).click();
  await page.getByRole("heading", { name: "Kaylee Frye" }).waitFor();
  expect(await page.locator(".attr-number").textContent()).toBe("12 / 10");
  expect(await page.locator(".attr-fill").evaluate((fill) => (fill as HTMLElement).style.width)).toBe("100%");
  await app.screenshot("character-sheet");

  // A second character, then an edit of the first and a switch within 800 ms.
  await page.getByRole("button", { name: "+ New Character" }).click();
  await expect.poll(() => listed(page)).toEqual(["Kaylee Frye", "character-02"]);
  await name.fill("   ");
  await row(page, "Kaylee Frye").getByRole("button", { name: "Kaylee Frye" }).click();
  await page.getByRole("button", { name: "Edit" }).click();
  await page.getByPlaceholder("e.g. Protagonist, Antagonist, Mentor").fill("Ship's mechanic");
  await row(page, "character-02").getByRole("button", { name: "character-02" }).click();
  await expect.poll(async () => (await sheetFile(book, "character-01.json")).role).toBe("Ship's mechanic");
  // A blank name lists and heads the sheet by its file name.
  await expect.poll(async () => (await sheetFile(book, "character-02.json")).name).toBe("   ");
  expect(await listed(page)).toEqual(["Kaylee Frye", "character-02"]);
  expect(app.pageErrors).toEqual([]);
});

it("removes a beat to the trash with its payload, and names new files after the highest number", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Arcs");
  await writeFile(
    join(book, "characters", "character-3.json"),
    JSON.stringify({
      name: "Mal",
      pronunciation: "",
      arc: [1, 2, 3, 4, 5].map((n) => ({ id: `b${n}`, text: `beat ${n}`, outlineId: n === 5 ? "gone-node" : "" })),
    }),
  );
  await writeFile(join(book, "characters", "broken.json"), "{ not json");
  await sidebar(page, "Characters").click();
  await expect.poll(() => listed(page)).toEqual(["broken", "Mal"]);

  // An unreadable file opens as an empty form; a full one as a page.
  await page.getByPlaceholder("Character name").waitFor();
  await row(page, "Mal").getByRole("button", { name: "Mal" }).click();
  await page.getByRole("heading", { name: "Mal" }).waitFor();
  expect(await page.locator(".sheet-page-arc li").allTextContents()).toEqual(["beat 1", "beat 2", "beat 3", "beat 4", "beat 5"]);
  await page.getByRole("button", { name: "Edit" }).click();

  // A link to a node that is gone stays, shown as missing, with no jump.
  const lastBeat = page.locator(".beat-form").nth(4);
  expect(await lastBeat.getByLabel("Outline moment").evaluate((select: HTMLSelectElement) => select.selectedOptions[0]?.text)).toBe(
    "(missing moment)",
  );
  expect(await lastBeat.getByRole("button", { name: "Go to this moment in the Outline" }).count()).toBe(0);

  const beats = page.getByPlaceholder("e.g. hopeful");
  await page.locator(".beat-form").nth(2).getByRole("button", { name: "Remove beat" }).click();
  await expect.poll(() => beats.count()).toBe(4);
  await page.locator(".beat-form").nth(0).getByRole("button", { name: "Move down" }).click();
  expect(await page.locator(".beat-form").nth(0).getByRole("button", { name: "Move up" }).isDisabled()).toBe(true);
  await expect
    .poll(async () => ((await sheetFile(book, "character-3.json")).arc as { id: string }[]).map((beat) => beat.id))
    .toEqual(["b2", "b1", "b4", "b5"]);

  const index = JSON.parse(await readFile(join(book, ".trash", "index.json"), "utf8")) as {
    items: { id: string; kind: string; title: string; stored: string }[];
  };
  const entry = index.items.find((item) => item.kind === "char-arc");
  expect(entry).toMatchObject({ kind: "char-arc", title: "beat 3" });
  const payload = JSON.parse(await readFile(join(book, ".trash", "items", entry!.stored), "utf8"));
  expect(payload).toEqual({ parent: "character-3.json", index: 2, item: { id: "b3", text: "beat 3", outlineId: "" } });

  // character-3.json is the highest: the next is character-04.json.
  await page.getByRole("button", { name: "+ New Character" }).click();
  await expect.poll(() => listed(page)).toEqual(["broken", "Mal", "character-04"]);
  expect(await sheetFile(book, "character-04.json")).toEqual({
    version: 1,
    name: "",
    pronunciation: "",
    role: "",
    bio: "",
    attrs: [],
    arc: [],
  });

  // Deleting moves the file to the trash; the selection moves to the first row.
  await row(page, "character-04").hover();
  await row(page, "character-04").getByRole("button", { name: "Move to Trash" }).click();
  await expect.poll(() => listed(page)).toEqual(["broken", "Mal"]);
  await expect.poll(() => page.locator(".characters .doc-row.active .doc-row-title").textContent()).toBe("broken");
  expect(app.pageErrors).toEqual([]);
});

it("writes an edit made just before a delete that fails, and shows the failure beside the open sheet", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Storm");
  await rm(join(book, ".trash"), { recursive: true, force: true });
  await writeFile(join(book, ".trash"), "in the way");
  await sidebar(page, "Characters").click();
  await page.getByRole("button", { name: "+ New Character" }).click();

  // Deleted well within the autosave's pause.
  await page.getByPlaceholder("A short summary of who they are.").fill("Born in the storm.");
  await row(page, "character-01").hover();
  await row(page, "character-01").getByRole("button", { name: "Move to Trash" }).click();

  const refusal = await app.call("DeleteCharacter", book, "character-01.json").then(
    () => "",
    (failure: Error) => failure.message,
  );
  expect(refusal).not.toBe("");
  await expect.poll(() => page.locator(".characters .doc-column-message").textContent()).toBe(refusal);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect((await sheetFile(book, "character-01.json")).bio).toBe("Born in the storm.");
  await sidebar(page, "Manuscript").click();
  expect((await sheetFile(book, "character-01.json")).bio).toBe("Born in the storm.");
  expect(app.pageErrors).toEqual([]);
});

it("keeps the pronunciation field while it is emptied by typing", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Spoken");
  await writeFile(join(book, "characters", "ada.json"), JSON.stringify({ name: "Ada", pronunciation: "ADA" }));
  await sidebar(page, "Characters").click();
  await page.getByRole("button", { name: "Edit" }).click();

  const field = page.getByPlaceholder("e.g. KAY-lee · /ˈkeɪli/");
  await field.click();
  await page.keyboard.press("End");
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("AY-da");
  expect(await field.inputValue()).toBe("AY-da");
  await expect.poll(async () => (await sheetFile(book, "ada.json")).pronunciation).toBe("AY-da");
  expect(app.pageErrors).toEqual([]);
});
