import { afterEach, expect, it } from "vitest";
import { startApp, type App } from "./support/app";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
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
