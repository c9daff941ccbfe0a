import { existsSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { FAKE_USER_CODE, fakeGitHubPerTest } from "./support/fake-github";
import type { App } from "./support/app";

const github = fakeGitHubPerTest();

const SIGN_IN_TEXT =
  "Sign in to GitHub to open a book you’ve backed up. A short code will appear — confirm it in your browser, and you’re done. You only do this once on this computer.";

/** A book made on "another computer" (a folder of this home) and pushed to the fake as `name`. */
async function seedBook(app: App, title: string, name: string): Promise<void> {
  const elsewhere = join(app.home, "Elsewhere");
  await mkdir(elsewhere, { recursive: true });
  await app.queueDialogAnswers([elsewhere]);
  const project = (await app.call("CreateProject", title)) as { path: string };
  await app.call("GitInit", project.path);
  await github.fake.createRepo(name);
  await github.fake.git(["-C", project.path, "push", "--quiet", github.fake.repoDir(name), "main"]);
}

async function booksFolder(app: App): Promise<string> {
  const books = join(app.home, "Books");
  await mkdir(books, { recursive: true });
  return books;
}

const start = (page: Page) => page.locator(".start-screen");
const alert = (page: Page) => page.getByRole("alert");

it("signs in on the start screen, lists the account's books and downloads one with a double-click", async () => {
  const app = await github.startApp();
  const { page } = app;
  await page.getByRole("button", { name: "Open from GitHub" }).click();
  await start(page).getByText(SIGN_IN_TEXT).waitFor();

  // The code shows while the fake waits a few polls, then the (empty) list.
  await page.getByRole("button", { name: "Sign in to GitHub" }).click();
  await start(page).getByText(FAKE_USER_CODE).waitFor();
  await start(page).getByText("Waiting for you to confirm on GitHub…").waitFor();
  expect(await page.getByRole("button", { name: "Use a repository address instead" }).count()).toBe(0);
  await start(page)
    .getByText("No repositories on this account yet. Back up a book from Project Settings first, and it will appear here.")
    .waitFor({ timeout: 20_000 });
  await start(page).getByText("Signed in as writer. Choose a book to copy onto this computer.").waitFor();
  expect(await app.openedUrls()).toEqual([`${github.fake.url}/login/device`]);

  // Back in, with two books on the account: most recently updated first.
  await seedBook(app, "Salt Roads", "salt-roads");
  await seedBook(app, "Harbour Lights", "harbour-lights");
  await page.getByRole("button", { name: "Cancel" }).click();
  await page.getByRole("button", { name: "Open from GitHub" }).click();
  const repos = page.getByRole("option");
  await expect.poll(() => repos.allTextContents()).toEqual(["harbour-lightsprivate", "salt-roadsprivate"]);
  const open = start(page).getByRole("button", { name: "Open", exact: true });
  expect(await open.isDisabled()).toBe(true);
  await page.getByRole("option", { name: /salt-roads/ }).click();
  expect(await page.getByRole("option", { name: /salt-roads/ }).getAttribute("class")).toContain("selected");
  expect(await open.isEnabled()).toBe(true);

  // A cancelled folder dialog leaves the list as it was, without an error.
  await app.queueDialogAnswers([""]);
  const before = (await app.dialogs()).length;
  await page.getByRole("option", { name: /salt-roads/ }).dblclick();
  await expect.poll(async () => (await app.dialogs()).length).toBe(before + 1);
  await expect.poll(() => open.isEnabled()).toBe(true);
  expect(await repos.count()).toBe(2);
  expect(await alert(page).count()).toBe(0);
  expect((await app.dialogs()).at(-1)).toMatchObject({ kind: "folder", title: "Choose where to clone the project" });

  // Double-click downloads and opens the book.
  const books = await booksFolder(app);
  await app.queueDialogAnswers([books]);
  await page.getByRole("option", { name: /salt-roads/ }).dblclick();
  await page.locator(".sidebar").getByTitle("Salt Roads").waitFor();
  await page.locator(".doc-row-title", { hasText: "Chapter 1" }).waitFor();
  expect(existsSync(join(books, "salt-roads", ".git"))).toBe(true);
  expect(existsSync(join(books, "salt-roads", "manuscript", "chapter-01.md"))).toBe(true);
  expect(app.pageErrors).toEqual([]);
});

it("an expired sign-in brings back the sign-in text; a typed address downloads after signing in again", async () => {
  const app = await github.startApp();
  const { page } = app;
  await seedBook(app, "Salt Roads", "salt-roads");
  const login = (await app.call("GitHubStartLogin")) as { deviceCode: string };
  await app.call("GitHubFinishLogin", login.deviceCode, 1);
  github.fake.expireTokens();

  await page.getByRole("button", { name: "Open from GitHub" }).click();
  await expect.poll(() => alert(page).textContent()).toBe("your GitHub sign-in has expired — please sign in again");
  await start(page).getByText(SIGN_IN_TEXT).waitFor();

  // The address form: focused, "Open" only with an address, "Back" returns.
  await page.getByRole("button", { name: "Use a repository address instead" }).click();
  const address = page.getByPlaceholder("https://github.com/you/my-novel.git");
  await expect.poll(() => address.evaluate((field) => field === document.activeElement)).toBe(true);
  const open = start(page).getByRole("button", { name: "Open", exact: true });
  await address.fill("   ");
  expect(await open.isDisabled()).toBe(true);
  await page.getByRole("button", { name: "Back" }).click();
  await start(page).getByText(SIGN_IN_TEXT).waitFor();

  // Signed out, the private repository refuses the download.
  const books = await booksFolder(app);
  await page.getByRole("button", { name: "Use a repository address instead" }).click();
  await address.fill(github.fake.cloneUrl("salt-roads"));
  await app.queueDialogAnswers([books]);
  await open.click();
  await expect
    .poll(() => alert(page).textContent())
    .toBe("couldn’t sign in to that repository. Sign in to GitHub and try again — your sign-in may have expired");
  expect(existsSync(join(books, "salt-roads"))).toBe(false);

  // Signed in again, the same address downloads the book.
  await page.getByRole("button", { name: "Back" }).click();
  await page.getByRole("button", { name: "Sign in to GitHub" }).click();
  await start(page).getByText("Signed in as writer. Choose a book to copy onto this computer.").waitFor({ timeout: 20_000 });
  expect(await alert(page).count()).toBe(0);
  await page.getByRole("button", { name: "Use a repository address instead" }).click();
  await address.fill(github.fake.cloneUrl("salt-roads"));
  await app.queueDialogAnswers([books]);
  await open.click();
  await page.locator(".sidebar").getByTitle("Salt Roads").waitFor();
  expect(existsSync(join(books, "salt-roads", "project.json"))).toBe(true);
  expect(app.pageErrors).toEqual([]);
});
