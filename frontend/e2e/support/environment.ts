// Where the browser suite finds the dev server, the interface build and the
// browser, and how it starts the browser.
import { existsSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const frontendDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = resolve(frontendDir, process.env.OAKSCRIBE_BUILD_DIR ?? "../build");
export const devServerPath = resolve(buildDir, "oakscribe-devserver");
// Another interface build (OAKSCRIBE_DIST_DIR) lets two trees be tried side by side.
export const distDir = resolve(frontendDir, process.env.OAKSCRIBE_DIST_DIR ?? "dist");
export const resultsDir = resolve(frontendDir, "test-results");
export const chromiumPath = process.env.OAKSCRIBE_CHROMIUM ?? "/usr/bin/chromium";

// Playwright gives every launch a fresh profile folder of its own. The
// resolver rules keep the browser from reaching any host but this machine.
export const chromiumArgs = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--no-proxy-server",
  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
];

/** What is missing for the suite to run, as sentences; empty when all is there. */
export function missingParts(): string[] {
  const missing: string[] = [];
  if (!existsSync(devServerPath)) {
    missing.push(`no dev server at ${devServerPath} (build it, or set OAKSCRIBE_BUILD_DIR)`);
  }
  if (!existsSync(resolve(distDir, "index.html"))) {
    missing.push(`no interface build in ${distDir} (run npm run build)`);
  }
  if (!existsSync(chromiumPath)) {
    missing.push(`no browser at ${chromiumPath} (run make deps)`);
  }
  return missing;
}
