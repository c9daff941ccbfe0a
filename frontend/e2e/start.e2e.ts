import { expect, it } from "vitest";
import { startApp } from "./support/app";

it("opens the interface with its heading and reaches the backend", async () => {
  const app = await startApp();
  await app.page.getByRole("heading", { name: "Oakscribe" }).waitFor();
  await app.screenshot("start");

  await expect(app.call("TipProducts")).resolves.toEqual([]);
  await expect(app.call("Tip", "coffee")).rejects.toThrow(
    "tips are not available in this version",
  );
  await app.call("OpenURL", "https://example.invalid/help");
  expect(await app.openedUrls()).toEqual(["https://example.invalid/help"]);
  expect(app.pageErrors).toEqual([]);
});
