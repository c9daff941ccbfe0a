// The application-wide text size: one of nine steps, kept in local storage
// and applied as the style variable every font size is multiplied by.

export const TEXT_SCALE_STEPS = [0.85, 0.9, 1, 1.1, 1.2, 1.3, 1.45, 1.6, 1.75] as const;
export const DEFAULT_TEXT_SCALE = 1;
export const TEXT_SCALE_KEY = "oakscribe.textScale";

/** The factor a stored text stands for; anything but an exact step is the default. */
export function parseTextScale(stored: string | null): number {
  const value = stored === null ? Number.NaN : Number(stored);
  return (TEXT_SCALE_STEPS as readonly number[]).includes(value) ? value : DEFAULT_TEXT_SCALE;
}

/** The factor one step down (-1) or up (+1), held at the smallest and largest step. */
export function stepTextScale(current: number, delta: number): number {
  const steps: readonly number[] = TEXT_SCALE_STEPS;
  let place = steps.indexOf(current);
  if (place < 0) place = steps.indexOf(DEFAULT_TEXT_SCALE);
  const next = Math.min(steps.length - 1, Math.max(0, place + delta));
  return steps[next] ?? DEFAULT_TEXT_SCALE;
}

export function readTextScale(): number {
  try {
    return parseTextScale(window.localStorage.getItem(TEXT_SCALE_KEY));
  } catch {
    return DEFAULT_TEXT_SCALE;
  }
}

export function applyTextScale(scale: number): void {
  document.documentElement.style.setProperty("--text-scale", String(scale));
}

/** Applies the factor at once, then stores it; a storage failure is ignored. */
export function setTextScale(scale: number): void {
  applyTextScale(scale);
  try {
    window.localStorage.setItem(TEXT_SCALE_KEY, String(scale));
  } catch {
    // The size still applies for this run.
  }
}
