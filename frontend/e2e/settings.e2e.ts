import { mkdir, readFile, readdir, rename, rmdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, holdNextCall, startApp, type App } from "./support/app";
import { bodyField } from "./support/body-field";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

interface Meta {
  name: string;
  author: string;
  wordCountGoal: number;
  dailyWordGoal: number;
  manuscriptFormat: string;
  focus?: Record<string, boolean>;
}

const readMeta = async (book: string): Promise<Meta> =>
  JSON.parse(await readFile(join(book, "project.json"), "utf8")) as Meta;

async function openSettings(page: Page) {
  await page.locator(".sidebar").getByRole("button", { name: "Project Settings" }).click();
  await page.getByRole("heading", { name: "Project Settings" }).waitFor();
}

const section = (page: Page, title: string) => page.getByRole("button", { name: title, exact: true });

/** Counts the page's calls of one backend operation from now on. */
function countCalls(page: Page, operation: string): () => number {
  let calls = 0;
  page.on("request", (request) => {
    if (request.url().endsWith(`/api/call/${operation}`)) calls++;
  });
  return () => calls;
}

it("saves the metadata by itself, and the sidebar follows the title even when the writer leaves at once", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Salt Roads");
  await openSettings(page);
  await page.getByText("Stored in project.json — changes save automatically.").waitFor();

  // A new title, then straight to another section: the pending save is written on the way out.
  await page.getByLabel("Title", { exact: true }).fill("The Salt Roads");
  await page.locator(".sidebar").getByRole("button", { name: "Outline" }).click();
  await page.locator(".sidebar").getByTitle("The Salt Roads").waitFor();
  await expect.poll(async () => (await readMeta(book)).name).toBe("The Salt Roads");

  // Ten quick keystrokes make one write, after the last of them.
  await openSettings(page);
  const saves = countCalls(page, "SaveProjectMeta");
  const author = page.getByLabel("Author");
  await author.click();
  await author.pressSequentially("Ada Lovela", { delay: 40 });
  await page.getByText("Saving…").waitFor();
  await page.getByText("Saved", { exact: true }).waitFor();
  await page.waitForTimeout(300);
  expect(saves()).toBe(1);
  expect((await readMeta(book)).author).toBe("Ada Lovela");

  // Goals: a number, and an emptied field stores 0.
  await page.getByLabel("Word count goal").fill("120000");
  await page.getByLabel("Session word goal").fill("750");
  await expect.poll(async () => (await readMeta(book)).dailyWordGoal).toBe(750);
  expect((await readMeta(book)).wordCountGoal).toBe(120000);
  await page.getByLabel("Session word goal").fill("");
  await expect.poll(async () => (await readMeta(book)).dailyWordGoal).toBe(0);

  // A failed save shows the backend's message and keeps the edit; the next edit saves it.
  const moved = `${book}-away`;
  await rename(book, moved);
  await page.getByLabel("Description").fill("Salt and");
  await page.getByText(/^Could not save: /).waitFor();
  expect(await page.getByLabel("Description").inputValue()).toBe("Salt and");
  await rename(moved, book);
  await page.getByLabel("Description").pressSequentially(" roads");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(await readMeta(book)).toMatchObject({ description: "Salt and roads", author: "Ada Lovela" });

  // Closing the book right after an edit still writes it.
  await page.getByLabel("Author").fill("Ada King");
  await page.getByRole("button", { name: "Close Project" }).click();
  await page.getByRole("button", { name: "New Project" }).waitFor();
  await expect.poll(async () => (await readMeta(book)).author).toBe("Ada King");
  expect(app.pageErrors).toEqual([]);
});

it("changes the text size for the whole app within its steps", async () => {
  app = await startApp();
  const { page } = app;
  await createBook(app, "Big Print");
  await openSettings(page);
  const smaller = page.getByRole("button", { name: "Smaller text" });
  const larger = page.getByRole("button", { name: "Larger text" });
  const reset = page.getByTitle("Reset to the default size");
  expect(await reset.textContent()).toBe("100%");

  for (let i = 0; i < 6; i++) await larger.click();
  expect(await reset.textContent()).toBe("175%");
  expect(await larger.isDisabled()).toBe(true);
  expect(await page.evaluate(() => localStorage.getItem("oakscribe.textScale"))).toBe("1.75");
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("--text-scale"))).toBe("1.75");

  await reset.click();
  expect(await reset.textContent()).toBe("100%");
  expect(await larger.isEnabled()).toBe(true);
  expect(await smaller.isEnabled()).toBe(true);
  await smaller.click();
  await smaller.click();
  expect(await reset.textContent()).toBe("85%");
  expect(await smaller.isDisabled()).toBe(true);
});

it("keeps one focus info panel open at a time and saves the Always switch", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Quiet Hours");
  await openSettings(page);
  await section(page, "Focus mode").click();
  expect(await section(page, "Focus mode").getAttribute("aria-expanded")).toBe("true");

  const always = page.getByLabel("Apply this all the time, even when not in focus mode");
  const info = page.getByTitle("When should this apply?");
  expect(await info.count()).toBe(4);
  // Without a focus record the base switches are on.
  expect(await page.getByLabel("Dim the chapter title while writing the body").isChecked()).toBe(true);

  await info.nth(0).click();
  expect(await always.count()).toBe(1);
  await info.nth(1).click();
  expect(await always.count()).toBe(1);
  expect(await info.nth(1).getAttribute("aria-expanded")).toBe("true");
  expect(await info.nth(0).getAttribute("aria-expanded")).toBe("false");
  await always.check();
  await page.getByLabel("Hide the word-count bar").uncheck();
  await expect.poll(async () => (await readMeta(book)).focus?.typewriterAlways).toBe(true);
  expect((await readMeta(book)).focus).toEqual({
    dimSentences: true,
    typewriter: true,
    dimTitle: true,
    hideWordCount: false,
    dimSentencesAlways: false,
    typewriterAlways: true,
    dimTitleAlways: false,
    hideWordCountAlways: false,
  });
  await info.nth(1).click();
  expect(await always.count()).toBe(0);

  // The manuscript editor keeps the caret line centred outside focus mode now.
  await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();
  await expect.poll(() => page.locator(".editor-box").getAttribute("class")).toContain("typewriter");
});

it("writes the words a closed chapter still holds before the format switch, under the new name", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Late Words");
  // The chapter's closing write is held on its way, as on a slow disk.
  const write = await holdNextCall(page, "WriteChapter");
  await bodyField(page).click();
  await page.keyboard.type("Last words.");
  await openSettings(page);
  await write.reached;
  await section(page, "Manuscript format").click();
  page.once("dialog", (dialog) => void dialog.accept());
  await page.getByLabel("Plain text (.txt) — title on the first line").click();
  await page.waitForTimeout(300);
  expect((await readMeta(book)).manuscriptFormat).toBe("md");

  write.release();
  await expect.poll(async () => (await readMeta(book)).manuscriptFormat).toBe("txt");
  const manuscript = join(book, "manuscript");
  expect((await readdir(manuscript)).filter((name) => name.startsWith("chapter-01"))).toEqual(["chapter-01.txt"]);
  expect(await readFile(join(manuscript, "chapter-01.txt"), "utf8")).toBe("Chapter 1\n\nLast words.");
});

it("switches the manuscript format only after confirmation, with pending edits kept", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Two Formats");
  await app.call("WriteScene", book, "scene-01.md", "# Harbour\n\nFog.\n");
  await openSettings(page);
  await section(page, "Manuscript format").click();
  const markdown = page.getByLabel("Markdown (.md) — title as a “# ” heading");
  const plain = page.getByLabel("Plain text (.txt) — title on the first line");
  expect(await markdown.isChecked()).toBe(true);

  // Declined: nothing changes.
  const questions: string[] = [];
  page.once("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.dismiss();
  });
  await plain.click();
  await expect.poll(() => questions.length).toBe(1);
  expect(questions[0]).toBe(
    "Convert the whole manuscript to plain text (.txt)? Every chapter and scene file is renamed and its “# ” title marker removed.",
  );
  expect(await markdown.isChecked()).toBe(true);
  expect(await plain.isChecked()).toBe(false);
  expect(await readdir(join(book, "manuscript"))).toContain("chapter-01.md");
  expect((await readMeta(book)).manuscriptFormat).toBe("md");

  // A conversion that fails shows why and leaves the format as it was.
  const blocker = join(book, "manuscript", "chapter-01.txt");
  await mkdir(blocker);
  page.once("dialog", (dialog) => void dialog.accept());
  await plain.click();
  await page.getByRole("alert").waitFor();
  expect(await markdown.isChecked()).toBe(true);
  expect((await readMeta(book)).manuscriptFormat).toBe("md");
  await rmdir(blocker);

  // Choosing the format in force asks nothing.
  await markdown.click();
  await page.waitForTimeout(200);
  expect(questions.length).toBe(1);

  // Accepted, with a title typed just before: both end up in project.json.
  await page.getByLabel("Title", { exact: true }).fill("Two Formats, Revised");
  page.once("dialog", (dialog) => void dialog.accept());
  await plain.click();
  await expect.poll(() => plain.isChecked()).toBe(true);
  await expect.poll(() => markdown.isEnabled()).toBe(true);
  const meta = await readMeta(book);
  expect(meta.manuscriptFormat).toBe("txt");
  expect(meta.name).toBe("Two Formats, Revised");
  const files = await readdir(join(book, "manuscript"));
  expect(files).toContain("chapter-01.txt");
  expect(files).not.toContain("chapter-01.md");
  expect(await readFile(join(book, "manuscript", "scenes", "scene-01.txt"), "utf8")).toBe("Harbour\n\nFog.\n");

  // The manuscript follows: a new chapter is a .txt file.
  await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => readdir(join(book, "manuscript"))).toContain("chapter-02.txt");

  // And back to Markdown.
  await openSettings(page);
  await section(page, "Manuscript format").click();
  page.once("dialog", (dialog) => {
    questions.push(dialog.message());
    void dialog.accept();
  });
  await markdown.click();
  await expect.poll(async () => (await readMeta(book)).manuscriptFormat).toBe("md");
  expect(questions[1]).toBe(
    "Convert the whole manuscript to Markdown (.md)? Every chapter and scene file is renamed and its title written as a “# ” heading.",
  );
  expect(await readFile(join(book, "manuscript", "chapter-02.md"), "utf8")).toBe("# Chapter 2\n\n");
  expect(app.pageErrors).toEqual([]);
});

it("shows how far a long format switch has got while it runs", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Long Haul");
  const chapters = 3000;
  await Promise.all(
    Array.from({ length: chapters }, (_, i) =>
      writeFile(join(book, "manuscript", `chapter-${String(i + 2).padStart(4, "0")}.md`), `# C${i}\n\nx\n`),
    ),
  );
  await openSettings(page);
  await section(page, "Manuscript format").click();
  page.once("dialog", (dialog) => void dialog.accept());
  await page.getByLabel("Plain text (.txt) — title on the first line").click();
  const bar = page.getByRole("progressbar", { name: "Documents converted" });
  await bar.waitFor();
  expect(await bar.getAttribute("max")).toBe(String(chapters + 1));
  await expect.poll(async () => (await readMeta(book)).manuscriptFormat, { timeout: 60_000 }).toBe("txt");
  await bar.waitFor({ state: "detached" });
  expect(app.pageErrors).toEqual([]);
});

it("exports the manuscript in both formats and says where", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Long Way Home");
  await app.call("WriteChapter", book, "chapter-01.md", "# Departure\n\nThe ship left at dawn.\n");
  await app.call("WriteChapter", book, "chapter-02.md", "# Arrival\n\nLand at last.\n\n\n");
  await openSettings(page);
  await section(page, "Export manuscript").click();

  const markdownFile = join(app.home, "long-way-home.md");
  await app.queueDialogAnswers([markdownFile]);
  await page.getByRole("button", { name: "Export as Markdown (.md)" }).click();
  await page.getByText(`Exported to ${markdownFile}`).waitFor();
  expect(await readFile(markdownFile, "utf8")).toBe(
    "# Departure\n\nThe ship left at dawn.\n\n# Arrival\n\nLand at last.\n",
  );

  const plainFile = join(app.home, "long-way-home.txt");
  await app.queueDialogAnswers([plainFile]);
  await page.getByRole("button", { name: "Export as Plain text (.txt)" }).click();
  await page.getByText(`Exported to ${plainFile}`).waitFor();
  expect(await readFile(plainFile, "utf8")).toBe("Departure\n\nThe ship left at dawn.\n\nArrival\n\nLand at last.\n");

  const dialogs = await app.dialogs();
  expect(dialogs.at(-1)).toMatchObject({
    kind: "save",
    title: "Export manuscript",
    defaultName: "long-way-home.txt",
    filters: [{ name: "Plain text (*.txt)", pattern: "*.txt" }],
  });

  // Cancelled: no message under the buttons.
  await app.queueDialogAnswers([""]);
  await page.getByRole("button", { name: "Export as Markdown (.md)" }).click();
  await expect.poll(async () => (await app!.dialogs()).length).toBe(dialogs.length + 1);
  await expect.poll(() => page.locator(".settings-export-message").count()).toBe(0);

  // A failure says so.
  await app.queueDialogAnswers([join(app.home, "no-such-folder", "out.md")]);
  await page.getByRole("button", { name: "Export as Markdown (.md)" }).click();
  await page.getByText(/^Export failed: /).waitFor();
});
