// The window-wide keys of an open project: those of every section, and those
// a section adds while it is shown (its `keys` in the section table).

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
}

export type ShortcutAction = "open-search" | "end-focus-mode";

export interface Shortcut {
  /** Compared without regard to case, so that Shift may be held. */
  key: string;
  /** With Command or Control held; without, the modifiers do not matter. */
  command?: boolean;
  action: ShortcutAction;
}

export interface ShellState {
  focusMode: boolean;
  searchOpen: boolean;
}

export const windowShortcuts: readonly Shortcut[] = [{ key: "f", command: true, action: "open-search" }];

// With the search panel open, Escape is the panel's.
function applies(action: ShortcutAction, state: ShellState): boolean {
  return action === "open-search" || (state.focusMode && !state.searchOpen);
}

function matches(press: KeyPress, shortcut: Shortcut): boolean {
  if (shortcut.command && !(press.metaKey || press.ctrlKey)) return false;
  return press.key.toLowerCase() === shortcut.key.toLowerCase();
}

export function shortcutFor(press: KeyPress, shortcuts: readonly Shortcut[], state: ShellState): ShortcutAction | null {
  const found = shortcuts.find((shortcut) => matches(press, shortcut));
  return found && applies(found.action, state) ? found.action : null;
}
