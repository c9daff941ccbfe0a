import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { FAKE_USER_CODE, fakeGitHubPerTest } from "./support/fake-github";
import { createBook, type App } from "./support/app";

const github = fakeGitHubPerTest();

/** The settings page with its backup section open (built anew, so it asks for the status again). */
async function openBackup(page: Page) {
  const sidebar = page.locator(".sidebar");
  await sidebar.getByRole("button", { name: "Outline" }).click();
  await sidebar.getByRole("button", { name: "Project Settings" }).click();
  await page.getByRole("button", { name: "Backup & version history" }).click();
  await page.getByText("Save snapshots of your book as you write", { exact: false }).waitFor();
}

const panel = (page: Page) => page.locator(".git-panel");
const history = (page: Page) => page.locator(".git-history-message").allTextContents();
const banner = (page: Page) => page.locator(".git-banner").first();

async function bannerReads(page: Page, kind: string, text: string) {
  await expect.poll(() => banner(page).getAttribute("class")).toBe(`git-banner ${kind}`);
  await expect.poll(() => banner(page).locator(".git-banner-text").textContent()).toBe(text);
}

/** The line under the panel: busy, or the last notice. */
async function statusReads(page: Page, text: string, timeout?: number) {
  await expect.poll(() => page.locator(".git-status").textContent(), { timeout }).toBe(text);
}

async function editChapter(app: App, book: string, body: string) {
  await app.call("WriteChapter", book, "chapter-01.md", `# Chapter 1\n\n${body}\n`);
}

it("keeps versions, signs in with a code, backs up to a new repository and follows what is not backed up", async () => {
  const app = await github.startApp();
  const { page } = app;
  const book = await createBook(app, "Salt Roads");
  await openBackup(page);

  await page.getByRole("button", { name: "Turn on version history" }).click();
  await statusReads(page, "Version history turned on.");
  await bannerReads(
    page,
    "info",
    "Your version history is saved on this computer only. Back up to GitHub below to keep it safe online.",
  );
  expect(await history(page)).toEqual(["Initial version"]);
  const save = page.getByRole("button", { name: "Save a version" });
  expect(await save.isDisabled()).toBe(true);

  // A version with a note, then one without.
  await editChapter(app, book, "The road ran white with salt.");
  await openBackup(page);
  const note = page.getByLabel("What changed? (optional)");
  await note.fill("Finished chapter 1 draft");
  await save.click();
  await statusReads(page, "Version saved on this computer.");
  expect(await note.inputValue()).toBe("");
  expect(await history(page)).toEqual(["Finished chapter 1 draft", "Initial version"]);
  await editChapter(app, book, "The road ran white with salt, and then it rained.");
  await openBackup(page);
  await save.click();
  await statusReads(page, "Version saved on this computer.");
  const named = await history(page);
  expect(named).toHaveLength(3);
  expect(named[0]).toMatch(/^Snapshot \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);

  // Sign in: the code shows until the fake confirms; "Copied" only when the clipboard took it.
  github.fake.holdSignIns();
  await page.getByRole("button", { name: "Sign in to GitHub" }).click();
  await panel(page).getByText(FAKE_USER_CODE).waitFor();
  await statusReads(page, "Waiting for you to confirm on GitHub…");
  await expect.poll(() => app.openedUrls()).toEqual([`${github.fake.url}/login/device`]);
  // Refused by the clipboard: the button keeps its label.
  await page.evaluate(() => {
    const refuse = () => Promise.reject(new Error("the clipboard is busy"));
    Object.defineProperty(navigator.clipboard, "writeText", { value: refuse, configurable: true });
  });
  await page.getByRole("button", { name: "Copy" }).click();
  await page.waitForTimeout(200);
  expect(await page.getByRole("button", { name: "Copy" }).count()).toBe(1);
  await page.evaluate(() => Reflect.deleteProperty(navigator.clipboard, "writeText"));
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: app.baseUrl });
  await page.getByRole("button", { name: "Copy" }).click();
  await page.getByRole("button", { name: "Copied" }).waitFor();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(FAKE_USER_CODE);
  await page.getByRole("button", { name: "Open GitHub again" }).click();
  await expect.poll(async () => (await app.openedUrls()).length).toBe(2);
  github.fake.confirmSignIns();
  await statusReads(page, "Signed in to GitHub as writer.");
  await panel(page)
    .getByText("Signed in as writer. Create a free, private repository (only you can see it) and back up your book to it.")
    .waitFor();

  // A new private repository named after the folder, with every version in it.
  await page.getByRole("button", { name: "Back up to GitHub" }).click();
  await statusReads(page, "Backed up to GitHub.");
  await bannerReads(page, "ok", "✓ Your book is backed up to GitHub.");
  const created = github.fake.requests.find((request) => request.method === "POST" && request.path === "/user/repos");
  expect(JSON.parse(created!.body)).toEqual({ description: "An Oakscribe project", name: "salt-roads", private: true });
  expect(await github.fake.git(["--git-dir", github.fake.repoDir("salt-roads"), "log", "--format=%s", "main"])).toBe(
    `${named[0]}\nFinished chapter 1 draft\nInitial version\n`,
  );
  const page_ = `${github.fake.url}/writer/salt-roads`;
  await panel(page).getByText("Records a snapshot and backs it up to GitHub in one step.").waitFor();
  await page.getByRole("button", { name: "View on GitHub" }).click();
  await page.getByRole("button", { name: page_.replace("http://", "") }).click();
  await expect.poll(async () => (await app.openedUrls()).slice(-2)).toEqual([page_, page_]);

  // Changes not saved as a version.
  await editChapter(app, book, "Rain on salt.");
  await openBackup(page);
  await bannerReads(page, "info", "You have changes that aren’t saved as a version yet.");

  // GitHub out of reach: the version stays here and the banner counts it.
  github.fake.expireTokens();
  await page.getByRole("button", { name: "Save a version" }).click();
  await expect
    .poll(() => panel(page).getByRole("alert").textContent())
    .toBe(
      "Saved on this computer, but couldn’t reach GitHub: couldn’t sign in to GitHub — you may need to sign in again under “Back up to GitHub”",
    );
  await bannerReads(page, "warning", "1 saved version not backed up to GitHub yet.");
  expect(await history(page)).toHaveLength(4);
  await editChapter(app, book, "Rain on salt, and wind.");
  await openBackup(page);
  await page.getByRole("button", { name: "Save a version" }).click();
  await bannerReads(page, "warning", "2 saved versions not backed up to GitHub yet.");
  await editChapter(app, book, "Rain on salt, and wind, and night.");
  await openBackup(page);
  // Ahead and dirty: the warning wins.
  await bannerReads(page, "warning", "2 saved versions not backed up to GitHub yet.");

  await app.close();
});

it("signs in again, backs up now, gets the latest, disconnects and reconnects with an address", async () => {
  const app = await github.startApp();
  const { page } = app;
  const book = await createBook(app, "Harbour Lights");
  await app.call("GitInit", book);
  await openBackup(page);

  // Signed in after a few polls of the github.fake.
  await page.getByRole("button", { name: "Sign in to GitHub" }).click();
  await statusReads(page, "Signed in to GitHub as writer.", 20_000);
  await page.getByRole("button", { name: "Back up to GitHub" }).click();
  await statusReads(page, "Backed up to GitHub.");

  // Two versions while GitHub refuses, then "Back up now".
  github.fake.expireTokens();
  for (const body of ["One.", "Two."]) {
    await editChapter(app, book, body);
    await openBackup(page);
    await page.getByRole("button", { name: "Save a version" }).click();
    await panel(page).getByRole("alert").waitFor();
  }
  await bannerReads(page, "warning", "2 saved versions not backed up to GitHub yet.");
  await page.getByRole("button", { name: "Back up now" }).click();
  await panel(page).getByRole("alert").waitFor();
  // A fresh sign-in lets it through.
  await app.call("GitHubFinishLogin", (await app.call("GitHubStartLogin") as { deviceCode: string }).deviceCode, 1);
  await page.getByRole("button", { name: "Back up now" }).click();
  await statusReads(page, "Backed up to GitHub.");
  await bannerReads(page, "ok", "✓ Your book is backed up to GitHub.");

  // Someone else's version arrives through "Get latest from GitHub".
  const elsewhere = join(app.home, "elsewhere");
  await github.fake.git(["clone", "--quiet", github.fake.repoDir("harbour-lights"), elsewhere]);
  await writeFile(join(elsewhere, "manuscript", "chapter-02.md"), "# Chapter 2\n\nFrom the other desk.\n");
  await github.fake.git(["add", "-A"], elsewhere);
  await github.fake.git(["commit", "--quiet", "-m", "Chapter two from the laptop"], elsewhere);
  await github.fake.git(["push", "--quiet", "origin", "main"], elsewhere);
  await page.getByRole("button", { name: "Get latest from GitHub" }).click();
  await statusReads(page, "Updated from GitHub.");
  expect((await history(page))[0]).toBe("Chapter two from the laptop");
  expect(await app.call("ReadChapter", book, "chapter-02.md")).toBe("# Chapter 2\n\nFrom the other desk.\n");

  // "Update" waits for a different address; "Disconnect" closes the form.
  await page.getByRole("button", { name: "Change or disconnect" }).click();
  const address = page.getByLabel("Repository web address");
  const remote = github.fake.cloneUrl("harbour-lights");
  expect(await address.inputValue()).toBe(remote);
  const update = page.getByRole("button", { name: "Update", exact: true });
  expect(await update.isDisabled()).toBe(true);
  await address.fill(`${remote}   `);
  expect(await update.isDisabled()).toBe(true);
  await page.getByRole("button", { name: "Disconnect", exact: true }).click();
  await statusReads(page, "Disconnected from GitHub.");
  expect(await address.count()).toBe(0);
  await panel(page).getByRole("heading", { name: "Back up to GitHub" }).waitFor();

  // Back with the address typed in.
  await page.getByRole("button", { name: "I already have a repository" }).click();
  await expect.poll(() => page.getByLabel("Repository web address").inputValue()).toBe(`${remote}   `);
  await page.getByLabel("Repository web address").fill("");
  expect(await page.getByRole("button", { name: "Connect & back up" }).isDisabled()).toBe(true);
  await page.getByLabel("Repository web address").fill(remote);
  await page.getByRole("button", { name: "Connect & back up" }).click();
  await statusReads(page, "Connected and backed up to GitHub.");
  await bannerReads(page, "ok", "✓ Your book is backed up to GitHub.");
  expect(app.pageErrors).toEqual([]);
  await app.close();
});
