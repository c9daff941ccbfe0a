import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";

async function openCompile(page: Page) {
  await page.locator(".sidebar").getByRole("button", { name: "Project Settings" }).click();
  await page.getByRole("heading", { name: "Project Settings" }).waitFor();
  await page.getByRole("button", { name: "Compile", exact: true }).click();
  await page.getByLabel("Preset").waitFor();
}

/** A book of two chapters, the first with an italic word. */
async function twoChapterBook(app: App): Promise<string> {
  const book = await createBook(app, "Salt Roads");
  await app.call("WriteChapter", book, "chapter-01.md", "# Harbour\n\nThe *fog* came in.\n");
  await app.call("WriteChapter", book, "chapter-02.md", "# Open Sea\n\nNo land in sight.\n");
  return book;
}

const compileButton = (page: Page) => page.getByRole("button", { name: "Compile…" });

it("keeps its settings in compile.json, the contact block apart, and compiles an EPUB to the path chosen", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await twoChapterBook(app);
  await openCompile(page);

  // The running header's defaults follow the author and title as they are typed.
  await page.getByLabel("Author").fill("Ada Byron Lovelace");
  expect(await page.getByLabel("Running header: surname").getAttribute("placeholder")).toBe("Lovelace");
  expect(await page.getByLabel("Running header: short title").getAttribute("placeholder")).toBe("Salt Roads");

  await page.getByLabel("Preset").selectOption({ label: "Book" });
  await page.getByLabel("Scene-break mark").fill("❦");
  await page.getByLabel("Real name").fill("Ada King");
  // Typed key by key: a line just begun must stay in the field.
  await page.getByLabel("Address").pressSequentially("12 Quay Street\nPortsmouth\n");
  await page.locator(".compile-panel").getByText("Saved", { exact: true }).waitFor();

  const settings = JSON.parse(await readFile(join(book, "compile.json"), "utf8")) as Record<string, unknown>;
  expect(settings).toMatchObject({ version: 1, preset: "book", sceneBreak: "❦" });
  expect(JSON.stringify(settings)).not.toMatch(/Ada King|Quay|realName|addressLines/);
  const contactFile = join(app.home, ".config", "com.oakscribe", "compile-contact.json");
  expect(JSON.parse(await readFile(contactFile, "utf8"))).toMatchObject({
    realName: "Ada King",
    addressLines: ["12 Quay Street", "Portsmouth"],
  });

  // Kept across a reload.
  await page.reload();
  await app.queueDialogAnswers([book]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await openCompile(page);
  expect(await page.getByLabel("Preset").inputValue()).toBe("book");
  expect(await page.getByLabel("Scene-break mark").inputValue()).toBe("❦");
  expect(await page.getByLabel("Real name").inputValue()).toBe("Ada King");
  expect(await page.getByLabel("Address").inputValue()).toBe("12 Quay Street\nPortsmouth");

  // Compiled where the save dialog says, from the settings on screen.
  await page.getByLabel("Format").selectOption({ label: "EPUB 3" });
  const out = join(app.home, "Out", "Salt Roads.epub");
  await mkdir(join(app.home, "Out"));
  await app.queueDialogAnswers([out]);
  await compileButton(page).click();
  await page.getByText(`Compiled to ${out}`).waitFor();
  expect((await app.dialogs()).at(-1)?.kind).toBe("save");
  expect(await compileButton(page).isEnabled()).toBe(true);
  const text = execFileSync("unzip", ["-p", out], { encoding: "utf8" });
  expect(text).toContain("fog");
  expect(text).toContain("No land in sight.");
  expect(app.pageErrors).toEqual([]);
});

it("writes nothing when the save dialog is cancelled", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await twoChapterBook(app);
  await openCompile(page);
  const before = await readdir(app.home, { recursive: true });

  await app.queueDialogAnswers([""]);
  await compileButton(page).click();
  await expect.poll(async () => (await app.dialogs()).filter((shown) => shown.kind === "save").length).toBe(1);
  await expect.poll(() => compileButton(page).isEnabled()).toBe(true);
  expect(await page.getByText(/^Compiled to |^Compile failed/).count()).toBe(0);
  expect(await readdir(app.home, { recursive: true })).toEqual(before);
  expect(existsSync(join(book, "compile.json"))).toBe(false);
});

it("shows how far a long compile has got, and a cancel leaves no file", async () => {
  const app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Long Haul");
  // 200 chapters of 5,000 words: long enough as a PDF to be stopped half-way.
  const paragraph = "The tide turned and the *boats* came home along the grey shore. ".repeat(50);
  const chapter = (n: number) => `# Chapter ${n}\n\n${`${paragraph}\n\n`.repeat(10)}`;
  for (let n = 1; n <= 200; n++) {
    await writeFile(join(book, "manuscript", `chapter-${String(n).padStart(2, "0")}.md`), chapter(n));
  }
  await openCompile(page);
  await page.getByLabel("Format").selectOption({ label: "PDF" });
  const folder = join(app.home, "Out");
  await mkdir(folder);
  await app.queueDialogAnswers([join(folder, "Long Haul.pdf")]);

  await compileButton(page).click();
  await page.getByText(/^Compiling… [1-9]\d* of 200 chapters$/).waitFor();
  expect(await compileButton(page).isDisabled()).toBe(true);
  await page.getByRole("button", { name: "Cancel" }).click();
  await page.getByText("Compile cancelled — nothing was written.").waitFor();
  expect(await compileButton(page).isEnabled()).toBe(true);
  expect(await readdir(folder)).toEqual([]);
});
