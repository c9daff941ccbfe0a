import { defineConfig } from "vitest/config";

// The browser suite: the built dev server and Debian's Chromium, one test
// file at a time (the machines running it are small).
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    globalSetup: ["e2e/support/global-setup.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
