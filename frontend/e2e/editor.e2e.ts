// The prose editor as a writer meets it: a new project, chapter 1, autosave to
// the file on disk, focus mode, Tab indentation with undo, a failing save.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "./support/app";
import { bodyField as body, bodySelection, bodyText, selectBody } from "./support/body-field";
import { countWords } from "../src/model/document";

const status = (page: Page) => page.locator(".editor-status");
const chapterFile = (project: string, name = "chapter-01.md") => join(project, "manuscript", name);

it("writes chapter 1 to its file and shows it again after a reload", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Chapter 1");
  await expect.poll(() => status(page).textContent()).toBe("0 words");

  await body(page).click();
  await page.keyboard.type("It was a dark night. The wind howled.");
  await expect.poll(() => status(page).textContent()).toBe("8 wordsSaving…");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nIt was a dark night. The wind howled.");
  await app.screenshot("editor");

  // A blank title is written as the fallback and shown again on leaving the field.
  await page.getByPlaceholder("Title").fill("  ");
  await body(page).click();
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Chapter 1");
  await page.getByText("Saved", { exact: true }).waitFor();
  await page.getByPlaceholder("Title").fill("Night");
  await page.keyboard.press("Enter");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Night\n\nIt was a dark night. The wind howled.");

  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await expect.poll(() => bodyText(page)).toBe("It was a dark night. The wind howled.");
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Night");
  expect(app.pageErrors).toEqual([]);
});

it("writes the last keystrokes when the writer switches documents at once", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await page.getByRole("button", { name: "+ New Chapter" }).click();
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Chapter 2");
  await body(page).click();
  await page.keyboard.type("Second.");
  await page.getByRole("button", { name: /^Chapter 1/ }).click();
  await expect.poll(() => page.getByPlaceholder("Title").inputValue()).toBe("Chapter 1");
  await expect.poll(() => readFileSync(chapterFile(project, "chapter-02.md"), "utf8")).toBe("# Chapter 2\n\nSecond.");

  // Closing the project writes the open chapter's pending change too.
  await body(page).click();
  await page.keyboard.type("First.");
  await page.getByRole("button", { name: "Close Project" }).click();
  await page.getByRole("button", { name: "New Project" }).waitFor();
  await expect.poll(() => readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nFirst.");
});

it("turns focus mode on and off with Escape", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("One sentence. Another one.\n\nA third, on its own line.");
  await page.getByText("Saved", { exact: true }).waitFor();

  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.locator(".workspace.focus-mode").waitFor();
  await page.locator(".editor-box.dimming.typewriter").waitFor();
  expect(await body(page).evaluate((field) => field === document.activeElement)).toBe(true);
  expect(await status(page).count()).toBe(0);
  expect(await page.getByPlaceholder("Title").getAttribute("class")).toContain("dim");
  // The caret is at the end: the last sentence is the lit one.
  expect(await page.locator(".seg.active").allTextContents()).toEqual(["A third, on its own line."]);
  await page.keyboard.press("Control+Home");
  await expect.poll(() => page.locator(".seg.active").allTextContents()).toEqual(["One sentence. "]);
  await page.waitForTimeout(400); // the fade
  await app.screenshot("editor-focus-mode");

  await page.keyboard.press("Escape");
  await page.locator(".workspace:not(.focus-mode)").waitFor();
  expect(await page.locator(".editor-box").getAttribute("class")).toBe("editor-box");
  expect(await page.locator(".seg").count()).toBe(1); // only the closing zero-width space
  await status(page).waitFor();
});

it("indents with Tab and Shift-Tab, and undo takes it back", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("line one");
  await page.keyboard.press("Enter");
  await page.keyboard.type("line two");

  await page.keyboard.press("Home");
  await page.keyboard.press("Tab");
  expect(await bodySelection(page)).toEqual([10, 10, "line one\n\tline two"]);

  await page.keyboard.press("Control+a");
  await page.keyboard.press("Tab");
  expect(await bodySelection(page)).toEqual([1, 20, "\tline one\n\t\tline two"]);
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  expect(await bodySelection(page)).toEqual([0, 17, "line one\nline two"]);

  // Nothing to remove: nothing happens, and the field keeps the keyboard.
  await page.keyboard.press("Shift+Tab");
  expect(await bodySelection(page)).toEqual([0, 17, "line one\nline two"]);
  expect(await body(page).evaluate((field) => field === document.activeElement)).toBe(true);

  await page.keyboard.press("Control+z");
  expect((await bodySelection(page))[2]).toBe("line one\n\tline two");
  await page.keyboard.press("Control+z");
  expect((await bodySelection(page))[2]).toBe("\tline one\n\t\tline two");
  await page.keyboard.press("Control+z");
  expect((await bodySelection(page))[2]).toBe("line one\n\tline two");
  await page.keyboard.press("Control+Shift+z");
  expect((await bodySelection(page))[2]).toBe("\tline one\n\t\tline two");

  // Undone edits are edits: autosave writes them.
  await page.getByText("Saved", { exact: true }).waitFor();
});

it("shows a failing save with the backend's message, even in focus mode", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("Safe.");
  await page.getByText("Saved", { exact: true }).waitFor();

  // A file where the manuscript folder was: no write can go there, not even root's.
  rmSync(join(project, "manuscript"), { recursive: true });
  writeFileSync(join(project, "manuscript"), "");
  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.keyboard.type(" Lost?");
  const error = page.locator(".editor-status .save-error");
  await error.waitFor();
  const shown = (await error.textContent()) ?? "";
  expect(shown).toMatch(/^Could not save: ./);
  const backend = await app
    .call("WriteChapter", project, "chapter-01.md", "x")
    .then(() => "no error", (err: Error) => err.message);
  // The backend's own message, naming the chapter rather than a temporary file.
  expect(shown).toBe("Could not save: " + backend);
  expect(shown).not.toMatch(/\.tmp-/);
  expect(await bodyText(page)).toBe("Safe. Lost?");
  await app.screenshot("editor-save-error");

  // The folder is back: the next change saves everything.
  rmSync(join(project, "manuscript"));
  mkdirSync(join(project, "manuscript"));
  await page.keyboard.type("!");
  await page.keyboard.press("Escape");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nSafe. Lost?!");
});

it("draws the overlay exactly where the field's own letters are", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "My Novel");
  const text =
    "A wordsolongthatithastobebrokeninsidebecausenolinecanholditwholeeveninthewidestofwindows and more.\n" +
    "\tA tab, \u201Cquotes\u201D, and trailing spaces.     \n" +
    "Lorem ipsum dolor sit amet. ".repeat(80) +
    "\nLines enough for the overlay to draw them in several blocks.".repeat(150) +
    "\n\n  indented\n";
  await body(page).fill(text);
  const box = page.locator(".editor-box");
  for (const scroll of [0, 250, 1e6]) {
    await body(page).evaluate((field, top) => {
      field.scrollTop = top;
    }, scroll);
    // The overlay fills the blocks that come into view a frame or more after
    // the field shows them: on a busy machine that can take a while.
    const inLine = async () => {
      const drawn = await box.screenshot();
      // A constructed sheet: the page's security policy refuses inline <style>.
      const style = await page.evaluateHandle(() => {
        const sheet = new CSSStyleSheet();
        sheet.replaceSync(
          ".prose-editor .segment-overlay { visibility: hidden } .prose-editor .editor-body { color: var(--text) !important }",
        );
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
        return sheet;
      });
      const own = await box.screenshot();
      await style.evaluate((sheet: CSSStyleSheet) => {
        document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== sheet);
      });
      return drawn.equals(own);
    };
    await expect.poll(inLine, { message: `overlay out of line at scroll ${scroll}`, timeout: 5000 }).toBe(true);
  }
});

it("keeps the caret's line in the middle with the typewriter aid", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "My Novel");
  await body(page).fill("Lorem ipsum dolor sit amet. ".repeat(200) + "\n\n");
  await page.getByTitle("Focus mode", { exact: true }).click();
  await body(page).press("Control+End");
  await page.keyboard.type("The end.");
  const centred = async () =>
    page.evaluate(() => {
      const field = document.querySelector(".editor-body")!.getBoundingClientRect();
      const marker = document.querySelector(".caret-marker")!.getBoundingClientRect();
      return Math.abs(marker.top + marker.height / 2 - (field.top + field.height / 2));
    });
  await expect.poll(centred).toBeLessThan(2);
  await body(page).press("Control+Home");
  await page.keyboard.press("PageDown");
  await expect.poll(centred).toBeLessThan(2);

  // The scroll bar shows while the wheel turns, and hides again.
  await page.mouse.move(500, 400);
  await page.mouse.wheel(0, 200);
  await page.locator(".editor-box.scrolling").waitFor();
  await page.locator(".editor-box:not(.scrolling)").waitFor({ timeout: 3000 });
});

it("redraws the overlay keystroke by keystroke exactly as it draws it afresh", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "My Novel");
  const paragraph = (n: number) => `Paragraph ${n} begins. It goes on a while! Does it end? It does.`;
  await body(page).fill(Array.from({ length: 160 }, (_, n) => paragraph(n)).join("\n\n"));
  await page.getByTitle("Focus mode", { exact: true }).click();
  const caretAt = (p: number) => selectBody(page, p);
  const lines = () =>
    page.evaluate(() => {
      const overlay = document.querySelector(".segment-overlay")!;
      // A finished fade may leave an empty style attribute behind.
      const html = (line: Element) => line.outerHTML.replaceAll(' style=""', "");
      return { text: overlay.textContent, lines: [...overlay.querySelectorAll(".line")].map(html) };
    });
  // The overlay draws the field's text, and the final zero-width space.
  const drawsTheFieldsText = async () =>
    expect((await lines()).text).toBe((await bodyText(page)) + "\u200B");

  // Fades are counted as they start: on a busy machine one may be over before the page is asked.
  await page.evaluate(() => {
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (this: Element, ...args: Parameters<Element["animate"]>) {
      document.body.dataset.fadesStarted = String(Number(document.body.dataset.fadesStarted ?? 0) + 1);
      return animate.apply(this, args);
    };
  });

  // Edits that change lines, join them, split them and cross sentences and blocks.
  await caretAt(40);
  await page.keyboard.type("Inserted. More");
  // The sentence left behind fades out, the new one fades in.
  expect(Number(await page.evaluate(() => document.body.dataset.fadesStarted ?? 0))).toBeGreaterThan(0);
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("A new paragraph.");
  await caretAt(5000);
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(" joined");
  await page.keyboard.press("Control+Backspace");
  await page.keyboard.press("Shift+ArrowLeft");
  await page.keyboard.press("Shift+ArrowLeft");
  await page.keyboard.type("typed over");
  await selectBody(page, 3000, 7000);
  await page.keyboard.press("Delete");
  // Checked before the undo, which has the field's text read afresh.
  await drawsTheFieldsText();
  await page.keyboard.press("Control+z");
  await caretAt(9000);
  await page.keyboard.press("Tab");
  await page.keyboard.type("Last. ");
  await page.waitForTimeout(400);
  await drawsTheFieldsText();
  const typed = await lines();
  expect(typed.lines.join("")).not.toContain("style=");

  // Leaving focus mode and coming back draws every line anew.
  await page.keyboard.press("Escape");
  await page.locator(".editor-box:not(.dimming)").waitFor();
  await page.getByTitle("Focus mode", { exact: true }).click();
  await page.locator(".editor-box.dimming").waitFor();
  expect(await lines()).toEqual(typed);

  // Outside focus mode the status bar's count follows each edit: words split,
  // joined, added at the very start and taken away.
  await page.keyboard.press("Escape");
  await caretAt(4);
  await page.keyboard.type(" x");
  await caretAt(0);
  await page.keyboard.type("First ");
  await page.keyboard.press("Delete");
  await caretAt(30);
  for (const key of ["Backspace", "Backspace", "Space", "Control+Backspace", "Enter", "Delete"]) await page.keyboard.press(key);
  const shown = await page.locator(".editor-status > :first-child").textContent();
  expect(Number(shown?.replace(/\D/g, ""))).toBe(countWords(await bodyText(page)));
});

it("takes pasted and dropped text as plain text, and its line ends as line feeds", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("Start. ");
  const offer = (kind: "paste" | "drop", html: string, plain: string) =>
    body(page).evaluate(
      (field, [type, richText, text]) => {
        const data = new DataTransfer();
        data.setData("text/html", richText);
        data.setData("text/plain", text);
        const box = field.getBoundingClientRect();
        const event =
          type === "paste"
            ? new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true })
            : new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true, clientX: box.right - 60, clientY: box.bottom - 60 });
        field.dispatchEvent(event);
      },
      [kind, html, plain] as const,
    );
  await offer("paste", '<p><b style="color:red">Bold</b> and <i>leaning</i></p><p>Next</p>', "Bold and leaning\r\nNext\rLast");
  expect(await bodySelection(page)).toEqual([33, 33, "Start. Bold and leaning\nNext\nLast"]);
  // Dropped below the last line: at the end.
  await offer("drop", "<h1>Big</h1>", " Dropped.");
  expect(await bodyText(page)).toBe("Start. Bold and leaning\nNext\nLast Dropped.");
  expect(await body(page).evaluate((field) => field.querySelectorAll("b, i, p, h1, span, [style]").length)).toBe(0);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nStart. Bold and leaning\nNext\nLast Dropped.");

  // Nor do the keys that would format it.
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+b");
  await page.keyboard.press("Control+i");
  await page.keyboard.press("End");
  await page.keyboard.type("!");
  expect(await body(page).evaluate((field) => field.querySelectorAll("b, i, strong, em, span, [style]").length)).toBe(0);
});

it("writes Enter and Shift+Enter as one line feed each, and keeps empty and trailing lines byte for byte", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("One.");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.type("Two.");
  await page.keyboard.press("Shift+Enter");
  await page.keyboard.type("Three.");
  await page.keyboard.press("Shift+Enter");
  await page.keyboard.press("Shift+Enter");
  expect(await bodySelection(page)).toEqual([19, 19, "One.\n\nTwo.\nThree.\n\n"]);
  await page.getByText("Saved", { exact: true }).waitFor();
  const saved = "# Chapter 1\n\nOne.\n\nTwo.\nThree.\n\n";
  expect(readFileSync(chapterFile(project), "utf8")).toBe(saved);

  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await expect.poll(() => bodyText(page)).toBe("One.\n\nTwo.\nThree.\n\n");
  // A letter typed at the very end and taken back again writes the same bytes.
  await selectBody(page, 19);
  await page.keyboard.type("x");
  await page.keyboard.press("Backspace");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe(saved);
  // Joining lines again with Backspace and Delete.
  await selectBody(page, 4);
  await page.keyboard.press("Delete");
  await selectBody(page, 10);
  await page.keyboard.press("Backspace");
  expect(await bodySelection(page)).toEqual([9, 9, "One.\nTwo.Three.\n\n"]);
});

it("edits a long chapter across the blocks its lines are shown in, and writes it byte for byte", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  // 200 lines, every fifth one empty: several blocks of lines when loaded.
  const lines = Array.from({ length: 200 }, (_, n) => (n % 5 === 4 ? "" : `Line ${n}.`));
  await app.call("WriteChapter", project, "chapter-01.md", `# Chapter 1\n\n${lines.join("\n")}\n`);
  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  let text = lines.join("\n") + "\n";
  await expect.poll(() => bodyText(page)).toBe(text);
  const lineStart = (n: number) => lines.slice(0, n).join("\n").length + (n > 0 ? 1 : 0);
  const edit = (from: number, to: number, insert: string) => (text = text.slice(0, from) + insert + text.slice(to));

  // The first line of a block joined to the last of the one before, and split again.
  for (const n of [64, 128]) {
    const at = lineStart(n);
    await selectBody(page, at);
    await page.keyboard.press("Backspace");
    edit(at - 1, at, "");
    expect(await bodySelection(page)).toEqual([at - 1, at - 1, text]);
    await page.keyboard.press("Enter");
    edit(at - 1, at - 1, "\n");
    expect(await bodySelection(page)).toEqual([at, at, text]);
  }
  // A selection over a block's edge typed over, then taken back.
  const from = lineStart(60) + 3;
  const to = lineStart(70) + 2;
  const before = text;
  await selectBody(page, from, to);
  await page.keyboard.type("X");
  edit(from, to, "X");
  expect(await bodySelection(page)).toEqual([from + 1, from + 1, text]);
  await page.keyboard.press("Control+z");
  await expect.poll(() => bodyText(page)).toBe(before);
  text = before;
  // Typing at the very end, after the trailing line feed.
  await selectBody(page, text.length);
  await page.keyboard.type("End.");
  edit(text.length, text.length, "End.");
  expect(await bodySelection(page)).toEqual([text.length, text.length, text]);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe(`# Chapter 1\n\n${text}`);
  expect((await page.locator(".segment-overlay").textContent()) ?? "").toBe(text + "\u200B");

  // Everything selected and deleted leaves one empty line to type in.
  await body(page).press("Control+a");
  await page.keyboard.press("Delete");
  await page.keyboard.type("Fresh.");
  expect(await bodySelection(page)).toEqual([6, 6, "Fresh."]);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nFresh.");
  expect(app.pageErrors).toEqual([]);
});

it("undoes a Tab, and redoes it, from the keyboard", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  await body(page).click();
  await page.keyboard.type("Indented.");
  await page.getByText("Saved", { exact: true }).waitFor();
  await selectBody(page, 0);
  await page.keyboard.press("Tab");
  expect(await bodySelection(page)).toEqual([1, 1, "\tIndented."]);
  await page.keyboard.press("Control+z");
  await expect.poll(() => bodyText(page)).toBe("Indented.");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nIndented.");
  await page.keyboard.press("Control+Shift+z");
  await expect.poll(() => bodyText(page)).toBe("\tIndented.");
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\n\tIndented.");
});

it("places a second Tab at the caret in a loaded chapter's line that already holds one", async () => {
  const app = await startApp();
  const { page } = app;
  const project = await createBook(app, "My Novel");
  // Loaded from its file, the lines stand in one block of lines; the page
  // puts a typed tab in an element of its own inside the line.
  await app.call("WriteChapter", project, "chapter-01.md", "# Chapter 1\n\nline one\nline two\nline three");
  await page.reload();
  await app.queueDialogAnswers([project]);
  await page.getByRole("button", { name: "Open Project" }).click();
  await expect.poll(() => bodyText(page)).toBe("line one\nline two\nline three");
  await selectBody(page, 15);
  await page.keyboard.press("Tab");
  await page.keyboard.type("X");
  await page.keyboard.press("Tab");
  await expect.poll(() => bodySelection(page)).toEqual([18, 18, "line one\nline t\tX\two\nline three"]);
  await page.getByText("Saved", { exact: true }).waitFor();
  expect(readFileSync(chapterFile(project), "utf8")).toBe("# Chapter 1\n\nline one\nline t\tX\two\nline three");
});

it("names its fields and reads out the save state, even with the status bar hidden", async () => {
  const app = await startApp();
  const { page } = app;
  await createBook(app, "Heard");
  await page.getByRole("textbox", { name: "Title" }).waitFor();
  await page.getByRole("textbox", { name: "Text" }).click();
  await page.keyboard.type("Word.");
  await expect.poll(() => page.getByRole("status").textContent()).toBe("Saved");

  // Focus mode hides the bar; the save state is still in a live region.
  await page.getByTitle("Focus mode", { exact: true }).click();
  expect(await status(page).count()).toBe(0);
  await page.keyboard.type(" More.");
  await expect.poll(() => page.getByRole("status").textContent()).toBe("Saving…");
  await expect.poll(() => page.getByRole("status").textContent()).toBe("Saved");
  expect(app.pageErrors).toEqual([]);
});
