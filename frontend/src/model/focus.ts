// Focus settings of a project and the four focus aids they give in and out of
// focus mode.

import type { FocusSettings } from "../bridge/records";

export type { FocusSettings };

export const DEFAULT_FOCUS: Readonly<FocusSettings> = {
  dimSentences: true,
  typewriter: true,
  dimTitle: true,
  hideWordCount: true,
  dimSentencesAlways: false,
  typewriterAlways: false,
  dimTitleAlways: false,
  hideWordCountAlways: false,
};

/** The settings with every missing switch at its default. */
export function normalizeFocus(settings?: Partial<FocusSettings> | null): FocusSettings {
  const complete = { ...DEFAULT_FOCUS };
  if (!settings) return complete;
  for (const key of Object.keys(DEFAULT_FOCUS) as (keyof FocusSettings)[]) {
    const value = settings[key];
    if (typeof value === "boolean") complete[key] = value;
  }
  return complete;
}

export interface FocusAids {
  dimSentences: boolean;
  typewriter: boolean;
  dimTitle: boolean;
  hideWordCount: boolean;
}

/** An aid is on when its "Always" switch is, or in focus mode when its own switch is. */
export function effectiveFocus(settings: FocusSettings, focusMode: boolean): FocusAids {
  return {
    dimSentences: settings.dimSentencesAlways || (focusMode && settings.dimSentences),
    typewriter: settings.typewriterAlways || (focusMode && settings.typewriter),
    dimTitle: settings.dimTitleAlways || (focusMode && settings.dimTitle),
    hideWordCount: settings.hideWordCountAlways || (focusMode && settings.hideWordCount),
  };
}
