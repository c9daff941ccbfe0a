// The Compile panel's rules apart from its components: the choices it
// offers, what a blank field stands for, the edits of the address lines,
// what is wrong with a draft, and the texts of progress and outcome.

import { CANCELLED, type Progress } from "../../../bridge";
import type { CompileContact, CompileOutcome, CompileSettings } from "../../../bridge/records";

export interface Choice {
  value: string;
  label: string;
}

export const formatChoices: readonly Choice[] = [
  { value: "docx", label: "DOCX" },
  { value: "odt", label: "ODT" },
  { value: "epub", label: "EPUB 3" },
  { value: "pdf", label: "PDF" },
];

export const presetChoices: readonly Choice[] = [
  { value: "manuscript", label: "Standard manuscript" },
  { value: "book", label: "Book" },
];

/** What the writer's blank fields stand for, as shown under them. */
export interface ShownDefaults {
  sceneBreak: string;
  font: string;
  surname: string;
  shortTitle: string;
  language: string;
}

const words = (text: string): string[] => text.split(/\s+/u).filter((word) => word !== "");

/**
 * The defaults the backend gave, with the header's two followed live from
 * the title and author as they are being edited beside the panel. The font
 * is the backend's only for the preset it was worked out for: another
 * preset's font is not known until the change is saved.
 */
export function shownDefaults(
  backend: CompileSettings,
  book: { title: string; author: string },
  preset: string,
): ShownDefaults {
  return {
    sceneBreak: backend.sceneBreak,
    font: backend.preset === preset ? backend.font : "",
    surname: words(book.author).at(-1) ?? "",
    shortTitle: words(book.title).slice(0, 3).join(" "),
    language: backend.language,
  };
}

/** The address lines as the field shows them, one a line. */
export function addressText(lines: readonly string[]): string {
  return lines.join("\n");
}

/** The field's text as address lines: blank lines at either end are not kept. */
export function addressLines(text: string): string[] {
  const lines = text.split(/\r\n|\r|\n/);
  let start = 0;
  let end = lines.length;
  while (start < end && lines[start]!.trim() === "") start++;
  while (end > start && lines[end - 1]!.trim() === "") end--;
  return lines.slice(start, end);
}

export interface Problems {
  sceneBreak?: string;
  language?: string;
  email?: string;
}

// A language tag: a primary language of 2–3 letters, then subtags of 1–8
// letters or digits (script, region, variant).
const LANGUAGE_TAG = /^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$/;
const SCENE_BREAK_MAX = 20;

/** What stops a compile in the draft, by field; none when it can run. */
export function problemsOf(settings: CompileSettings, contact: CompileContact): Problems {
  const problems: Problems = {};
  const mark = settings.sceneBreak.trim();
  if (/[\r\n]/.test(settings.sceneBreak) || [...mark].length > SCENE_BREAK_MAX) {
    problems.sceneBreak = `A scene-break mark is one line of at most ${SCENE_BREAK_MAX} characters.`;
  }
  const language = settings.language.trim();
  if (language !== "" && !LANGUAGE_TAG.test(language)) {
    problems.language = "Give a language tag such as en, en-GB or pt-BR.";
  }
  const email = contact.email.trim();
  if (email !== "" && !/^[^\s@]+@[^\s@]+$/.test(email)) {
    problems.email = "That does not look like an e-mail address.";
  }
  return problems;
}

export function hasProblems(problems: Problems): boolean {
  return Object.keys(problems).length > 0;
}

/** The backend's own words for how far it has got ("Compiling… 120 of 300 chapters"). */
export function progressText(progress: Progress | null): string {
  return progress?.label || "Compiling…";
}

export type CompileEnd =
  | { kind: "written"; outcome: CompileOutcome }
  | { kind: "dialogCancelled" }
  | { kind: "stopped" }
  | { kind: "failed"; message: string };

export interface EndText {
  text: string;
  /** Shown as an alert rather than a quiet note. */
  alert: boolean;
  /** The backend's own words beside the outcome (a font that fell back). */
  note: string;
}

/** How a compile that answered ended: null is the writer cancelling the save dialog. */
export function endOfAnswer(outcome: CompileOutcome | null): CompileEnd {
  return outcome === null ? { kind: "dialogCancelled" } : { kind: "written", outcome };
}

/** How a compile that failed ended: stopping on request is no failure. */
export function endOfFailure(message: string): CompileEnd {
  return message === CANCELLED ? { kind: "stopped" } : { kind: "failed", message };
}

/** What the panel says once a compile has ended. */
export function endText(end: CompileEnd): EndText {
  switch (end.kind) {
    case "written":
      return { text: `Compiled to ${end.outcome.path}`, alert: false, note: end.outcome.message };
    case "dialogCancelled":
      return { text: "", alert: false, note: "" };
    case "stopped":
      return { text: "Compile cancelled — nothing was written.", alert: false, note: "" };
    case "failed":
      return { text: `Compile failed: ${end.message}`, alert: true, note: "" };
  }
}
