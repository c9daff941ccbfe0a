// The settings view's rules apart from its components: reading the goal
// fields, changing one focus switch, the format switch's question and how
// its answer meets the draft, the export message.

import type { FocusSettings, ProjectMeta } from "../../bridge/records";
import { docFormat, type DocFormat } from "../../model/document";
import { normalizeFocus } from "../../model/focus";

/**
 * A goal as typed: its whole part, 0 when empty, not a number or below 0.
 * project.json holds whole numbers; a fraction or an overflow would be
 * refused by the backend and the edit could never be saved.
 */
export function goalFromText(text: string): number {
  const value = text.trim() === "" ? 0 : Number(text);
  if (!Number.isFinite(value) || value <= 0) return 0;
  return Math.min(Math.trunc(value), Number.MAX_SAFE_INTEGER);
}

export type FocusSwitch = keyof FocusSettings;

export interface FocusRow {
  base: FocusSwitch;
  always: FocusSwitch;
  label: string;
}

export const focusRows: readonly FocusRow[] = [
  {
    base: "dimSentences",
    always: "dimSentencesAlways",
    label: "Dim other sentences (fade everything but the one you're writing)",
  },
  {
    base: "typewriter",
    always: "typewriterAlways",
    label: "Typewriter scrolling (keep the current line centered)",
  },
  { base: "dimTitle", always: "dimTitleAlways", label: "Dim the chapter title while writing the body" },
  { base: "hideWordCount", always: "hideWordCountAlways", label: "Hide the word-count bar" },
];

/** The draft with one focus switch changed, on the completed settings. */
export function withFocusSwitch(draft: ProjectMeta, which: FocusSwitch, on: boolean): ProjectMeta {
  return { ...draft, focus: { ...normalizeFocus(draft.focus), [which]: on } };
}

export function draftFormat(draft: ProjectMeta): DocFormat {
  return docFormat(draft.manuscriptFormat);
}

/** The confirmation asked before converting the manuscript to `target`. */
export function formatSwitchQuestion(target: DocFormat): string {
  return target === "txt"
    ? "Convert the whole manuscript to plain text (.txt)? Every chapter and scene file is renamed and its “# ” title marker removed."
    : "Convert the whole manuscript to Markdown (.md)? Every chapter and scene file is renamed and its title written as a “# ” heading.";
}

/**
 * The draft after a switch: the returned record, unless the writer edited
 * the draft while the files were converted; then those edits stay (their
 * save follows) and only the format is taken.
 */
export function draftAfterSwitch(draft: ProjectMeta, switched: ProjectMeta, editedMeanwhile: boolean): ProjectMeta {
  return editedMeanwhile ? { ...draft, manuscriptFormat: switched.manuscriptFormat } : switched;
}

/** The message under the export buttons once the export answered. */
export function exportedText(path: string): string {
  return path === "" ? "" : `Exported to ${path}`;
}

/** The text size as a whole percentage. */
export function percentText(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}
