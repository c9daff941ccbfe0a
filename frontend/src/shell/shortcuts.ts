// The window-wide keys of an open project.

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
}

export type ShortcutAction = "open-search" | "end-focus-mode" | null;

export function shortcutFor(press: KeyPress, state: { focusMode: boolean; searchOpen: boolean }): ShortcutAction {
  if ((press.metaKey || press.ctrlKey) && press.key.toLowerCase() === "f") return "open-search";
  // With the search panel open, Escape is the panel's.
  if (press.key === "Escape" && state.focusMode && !state.searchOpen) return "end-focus-mode";
  return null;
}
