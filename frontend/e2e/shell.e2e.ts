import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";
import { bodyField } from "./support/body-field";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

it("a new writer names a book, cancels the folder once, then creates it and moves around", async () => {
  app = await startApp();
  const { page } = app;
  await page.getByRole("heading", { name: "Oakscribe" }).waitFor();
  await expect(page.title()).resolves.toBe("Oakscribe");
  await page.getByText("Write, outline, and build your story world.").waitFor();
  await app.screenshot("start-screen");

  await page.getByRole("button", { name: "New Project" }).click();
  const name = page.getByPlaceholder("Project name, e.g. My Novel");
  await expect.poll(() => name.evaluate((field) => field === document.activeElement)).toBe(true);
  const create = page.getByRole("button", { name: "Create" });
  await name.fill("   ");
  expect(await create.isDisabled()).toBe(true);

  // Cancelling the folder chooser is no error; the name stays for another try.
  await name.fill("The Winter Harbour");
  await app.queueDialogAnswers([""]);
  await create.click();
  await expect.poll(async () => (await app!.dialogs()).length).toBe(1);
  await expect.poll(() => create.isEnabled()).toBe(true);
  expect(await name.inputValue()).toBe("The Winter Harbour");
  expect(await page.getByRole("alert").count()).toBe(0);
  const [chooser] = await app.dialogs();
  expect(chooser).toMatchObject({ kind: "folder", title: "Choose where to create your project", canCreateFolders: true });

  const books = join(app.home, "Books");
  await mkdir(books);
  await app.queueDialogAnswers([books]);
  await create.click();

  // The workspace opens on the manuscript with the seeded first chapter.
  const sidebar = page.locator(".sidebar");
  await sidebar.getByTitle("The Winter Harbour").waitFor();
  await page.locator(".doc-row-title", { hasText: "Chapter 1" }).waitFor();
  await expect.poll(() => page.getByRole("button", { name: "Manuscript" }).getAttribute("class")).toContain("active");

  // Each section shows its heading; the boards, which have none, their empty-board hints.
  const hints: Record<string, string> = {
    Outline: "Your story's spine starts here. Add a story point or a scene below.",
    "Note Board": "Add a sticky note to start pinning ideas",
  };
  const shown = (label: string) => {
    const hint = hints[label];
    return hint ? page.getByText(hint) : page.getByRole("heading", { name: label });
  };
  for (const label of ["Outline", "Characters", "World Building", "Note Board", "Trash", "Project Settings"]) {
    await sidebar.getByRole("button", { name: label, exact: true }).click();
    await shown(label).waitFor();
  }
  await sidebar.getByRole("button", { name: "Manuscript" }).click();
  await page.locator(".doc-row-title", { hasText: "Chapter 1" }).waitFor();

  // The sidebar folds to a rail and back.
  await page.getByRole("button", { name: "Hide menu" }).click();
  expect(await sidebar.count()).toBe(0);
  await page.getByRole("button", { name: "Show menu" }).click();
  await sidebar.waitFor();

  // Control-F (with or without Shift) opens the search panel; Escape closes it.
  await page.keyboard.press("Control+Shift+F");
  await page.getByRole("dialog", { name: "Search" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Search" }).waitFor({ state: "detached" });

  await sidebar.getByRole("button", { name: "Close Project" }).click();
  await page.getByRole("button", { name: "New Project" }).waitFor();
  expect(app.pageErrors).toEqual([]);
});

it("opens a project folder, and shows why a folder that is no book cannot be opened", async () => {
  app = await startApp();
  const { page } = app;
  await mkdir(join(app.home, "Books"));
  await app.queueDialogAnswers([join(app.home, "Books")]);
  const created = (await app.call("CreateProject", "Open Me")) as { path: string };

  await app.queueDialogAnswers([app.home]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await expect.poll(() => page.getByRole("alert").textContent()).toBe(
    "this folder is not an Oakscribe project (no project.json found)",
  );

  await app.queueDialogAnswers([created.path]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await page.locator(".sidebar").getByTitle("Open Me").waitFor();
  expect(app.pageErrors).toEqual([]);
});

it("keeps the text size across a reload and ignores a size that is not a step", async () => {
  app = await startApp();
  const { page } = app;
  const applied = () =>
    page.evaluate(() => ({
      scale: document.documentElement.style.getPropertyValue("--text-scale"),
      body: getComputedStyle(document.body).fontSize,
    }));
  await page.getByRole("heading", { name: "Oakscribe" }).waitFor();
  expect(await applied()).toEqual({ scale: "1", body: "14px" });

  await page.evaluate(() => localStorage.setItem("oakscribe.textScale", "1.45"));
  await page.reload();
  await page.getByRole("heading", { name: "Oakscribe" }).waitFor();
  expect(await applied()).toEqual({ scale: "1.45", body: "20.3px" });

  for (const stored of ["1.05", "large"]) {
    await page.evaluate((value) => localStorage.setItem("oakscribe.textScale", value), stored);
    await page.reload();
    await page.getByRole("heading", { name: "Oakscribe" }).waitFor();
    expect(await applied()).toEqual({ scale: "1", body: "14px" });
  }
});

it("keeps what is typed while search is open out of the chapter, and gives the focus back on close", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Quiet Search");
  const chapter = join(book, "manuscript", "chapter-01.md");
  await bodyField(page).click();
  await page.keyboard.type("Kept");
  await expect.poll(() => readFile(chapter, "utf8")).toBe("# Chapter 1\n\nKept");

  const panel = page.getByRole("dialog", { name: "Search" });
  const focusInPanel = () =>
    page.evaluate(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) ?? false);
  await page.keyboard.press("Control+F");
  await panel.waitFor();
  expect(await focusInPanel()).toBe(true);
  await page.keyboard.type("stray words");
  await page.keyboard.press("Tab");
  expect(await focusInPanel()).toBe(true);
  await page.keyboard.type("more");
  await page.keyboard.press("Escape");
  await panel.waitFor({ state: "detached" });

  // Back in the chapter, where the caret was.
  await page.keyboard.type(" and more");
  await expect.poll(() => readFile(chapter, "utf8")).toBe("# Chapter 1\n\nKept and more");
  expect(app.pageErrors).toEqual([]);
});
