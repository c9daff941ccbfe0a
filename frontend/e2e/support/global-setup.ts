// One browser for the whole suite; every test gets its own context in it
// (fresh storage) and its own dev server (fresh home folder).
import { chromium } from "playwright-core";
import type { TestProject } from "vitest/node";
import { chromiumArgs, chromiumPath, missingParts } from "./environment";

declare module "vitest" {
  export interface ProvidedContext {
    browserEndpoint: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const missing = missingParts();
  if (missing.length > 0) throw new Error(`cannot run the browser suite: ${missing.join("; ")}`);
  const server = await chromium.launchServer({
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    // Scroll bars take their room as they do in the desktop program's web view.
    ignoreDefaultArgs: ["--hide-scrollbars"],
  });
  project.provide("browserEndpoint", server.wsEndpoint());
  return () => server.close();
}
