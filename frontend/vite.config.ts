/// <reference types="vitest/config" />
import { defineConfig } from "vite";

export default defineConfig({
  base: "./",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One script and one style sheet, as the shell serves them.
    cssCodeSplit: false,
  },
  test: {
    include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"],
    environment: "node",
    passWithNoTests: true,
    // The property tests replay thousands of edits; shared machines are slow.
    testTimeout: 60_000,
  },
});
