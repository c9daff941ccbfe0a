import { describe, expect, it } from "vitest";
import { DEFAULT_FOCUS, effectiveFocus, type FocusSettings, normalizeFocus } from "../../src/model/focus";

describe("normalizeFocus", () => {
  it.each<{ name: string; given: Partial<FocusSettings> | null | undefined; expected: FocusSettings }>([
    { name: "missing record", given: undefined, expected: DEFAULT_FOCUS },
    { name: "null record", given: null, expected: DEFAULT_FOCUS },
    { name: "empty record", given: {}, expected: DEFAULT_FOCUS },
    {
      name: "given switches kept, missing ones default",
      given: { typewriter: false, dimTitleAlways: true },
      expected: { ...DEFAULT_FOCUS, typewriter: false, dimTitleAlways: true },
    },
  ])("$name", ({ given, expected }) => {
    expect(normalizeFocus(given)).toEqual(expected);
  });
});

describe("effectiveFocus", () => {
  const off = { dimSentences: false, typewriter: false, dimTitle: false, hideWordCount: false };
  const on = { dimSentences: true, typewriter: true, dimTitle: true, hideWordCount: true };
  it.each<{ name: string; settings: FocusSettings; focusMode: boolean; expected: typeof on }>([
    { name: "defaults outside focus mode", settings: DEFAULT_FOCUS, focusMode: false, expected: off },
    { name: "defaults in focus mode", settings: DEFAULT_FOCUS, focusMode: true, expected: on },
    {
      name: "a base switch off stays off in focus mode",
      settings: { ...DEFAULT_FOCUS, dimTitle: false },
      focusMode: true,
      expected: { ...on, dimTitle: false },
    },
    {
      name: "only typewriterAlways outside focus mode",
      settings: { ...DEFAULT_FOCUS, typewriterAlways: true },
      focusMode: false,
      expected: { ...off, typewriter: true },
    },
    {
      name: "an Always switch works even with its base switch off",
      settings: { ...DEFAULT_FOCUS, hideWordCount: false, hideWordCountAlways: true },
      focusMode: false,
      expected: { ...off, hideWordCount: true },
    },
  ])("$name", ({ settings, focusMode, expected }) => {
    expect(effectiveFocus(settings, focusMode)).toEqual(expected);
  });
});
