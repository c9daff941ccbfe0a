import { describe, expect, it } from "vitest";
import type { ProjectMeta } from "../../src/bridge/records";
import {
  draftAfterSwitch,
  draftFormat,
  exportedText,
  formatSwitchQuestion,
  goalFromText,
  percentText,
  withFocusSwitch,
} from "../../src/sections/settings/rules";

const meta: ProjectMeta = {
  name: "Salt Roads",
  author: "",
  description: "",
  wordCountGoal: 80000,
  dailyWordGoal: 0,
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  manuscriptFormat: "md",
};

describe("goalFromText", () => {
  it.each([
    { text: "", goal: 0 },
    { text: "   ", goal: 0 },
    { text: "abc", goal: 0 },
    { text: "1200", goal: 1200 },
    { text: " 50 ", goal: 50 },
    { text: "1e3", goal: 1000 },
    { text: "12.7", goal: 12 },
    { text: "-40", goal: 0 },
    { text: "Infinity", goal: 0 },
    { text: "1e30", goal: Number.MAX_SAFE_INTEGER },
  ])("'$text' stores $goal", ({ text, goal }) => {
    expect(goalFromText(text)).toBe(goal);
  });
});

describe("withFocusSwitch", () => {
  it("completes missing settings with their defaults and changes one switch", () => {
    expect(withFocusSwitch(meta, "typewriterAlways", true).focus).toEqual({
      dimSentences: true,
      typewriter: true,
      dimTitle: true,
      hideWordCount: true,
      dimSentencesAlways: false,
      typewriterAlways: true,
      dimTitleAlways: false,
      hideWordCountAlways: false,
    });
  });

  it("keeps the other switches as they were", () => {
    const once = withFocusSwitch(meta, "dimTitle", false);
    const twice = withFocusSwitch(once, "hideWordCountAlways", true);
    expect(twice.focus?.dimTitle).toBe(false);
    expect(twice.focus?.hideWordCountAlways).toBe(true);
    expect(meta.focus).toBeUndefined();
  });
});

describe("the format switch", () => {
  it.each([
    { format: "md", expected: "md" },
    { format: "txt", expected: "txt" },
    { format: "", expected: "md" },
    { format: "TXT", expected: "md" },
  ])("a draft with '$format' is $expected", ({ format, expected }) => {
    expect(draftFormat({ ...meta, manuscriptFormat: format })).toBe(expected);
  });

  it.each([
    {
      target: "txt" as const,
      question:
        "Convert the whole manuscript to plain text (.txt)? Every chapter and scene file is renamed and its “# ” title marker removed.",
    },
    {
      target: "md" as const,
      question:
        "Convert the whole manuscript to Markdown (.md)? Every chapter and scene file is renamed and its title written as a “# ” heading.",
    },
  ])("asks before converting to $target", ({ target, question }) => {
    expect(formatSwitchQuestion(target)).toBe(question);
  });

  const switched: ProjectMeta = { ...meta, manuscriptFormat: "txt", updatedAt: "2026-02-02T00:00:00Z" };
  const edited: ProjectMeta = { ...meta, name: "Salt Roads, Revised" };

  it.each([
    { editedMeanwhile: false, expected: switched },
    { editedMeanwhile: true, expected: { ...edited, manuscriptFormat: "txt" } },
  ])("edited meanwhile: $editedMeanwhile", ({ editedMeanwhile, expected }) => {
    expect(draftAfterSwitch(edited, switched, editedMeanwhile)).toEqual(expected);
  });
});

describe("messages", () => {
  it.each([
    { path: "/home/ada/Books/salt-roads.md", text: "Exported to /home/ada/Books/salt-roads.md" },
    { path: "", text: "" },
  ])("export answered '$path'", ({ path, text }) => {
    expect(exportedText(path)).toBe(text);
  });

  it.each([
    { scale: 0.85, text: "85%" },
    { scale: 1, text: "100%" },
    { scale: 1.1, text: "110%" },
    { scale: 1.45, text: "145%" },
    { scale: 1.75, text: "175%" },
  ])("text size $scale shows $text", ({ scale, text }) => {
    expect(percentText(scale)).toBe(text);
  });
});
