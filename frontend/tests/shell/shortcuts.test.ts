import { describe, expect, it } from "vitest";
import { shortcutFor, windowShortcuts, type Shortcut } from "../../src/shell/shortcuts";

describe("shortcutFor", () => {
  const key = (k: string, mods: { ctrl?: boolean; meta?: boolean } = {}) => ({
    key: k,
    ctrlKey: mods.ctrl ?? false,
    metaKey: mods.meta ?? false,
  });
  const manuscriptKeys: Shortcut[] = [...windowShortcuts, { key: "Escape", action: "end-focus-mode" }];
  it.each([
    { name: "Control-F", press: key("f", { ctrl: true }), focusMode: false, searchOpen: false, action: "open-search" },
    { name: "Command-F", press: key("f", { meta: true }), focusMode: false, searchOpen: false, action: "open-search" },
    { name: "Command-Shift-F", press: key("F", { meta: true }), focusMode: true, searchOpen: false, action: "open-search" },
    { name: "F alone", press: key("f"), focusMode: false, searchOpen: false, action: null },
    { name: "Control-G", press: key("g", { ctrl: true }), focusMode: false, searchOpen: false, action: null },
    { name: "Escape in focus mode", press: key("Escape"), focusMode: true, searchOpen: false, action: "end-focus-mode" },
    { name: "Escape with search open belongs to the panel", press: key("Escape"), focusMode: true, searchOpen: true, action: null },
    { name: "Escape outside focus mode", press: key("Escape"), focusMode: false, searchOpen: false, action: null },
  ])("$name", ({ press, focusMode, searchOpen, action }) => {
    expect(shortcutFor(press, manuscriptKeys, { focusMode, searchOpen })).toBe(action);
  });

  it("takes only the keys it is given", () => {
    expect(shortcutFor(key("Escape"), windowShortcuts, { focusMode: true, searchOpen: false })).toBeNull();
  });
});
