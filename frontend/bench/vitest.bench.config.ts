import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import browserSuite from "../vitest.e2e.config";

// Browser benchmarks: the browser suite's dev server and Chromium, with time
// enough to type a few hundred keys.
export default defineConfig({
  root: fileURLToPath(new URL("..", import.meta.url)),
  test: { ...browserSuite.test, include: ["bench/**/*.bench.ts"], testTimeout: 600_000 },
});
