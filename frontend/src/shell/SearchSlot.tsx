import { useEffect, useRef } from "react";
import type { Project } from "../bridge/records";
import type { SectionKey } from "../model/sections";

export interface SearchSlotProps {
  project: Project;
  onClose: () => void;
  onJump: (section: SectionKey, focusTarget: string) => void;
}

// Where the project search panel opens over the workspace. Until the panel
// exists this is an empty overlay that closes like the panel will: Escape or
// a click outside. While open it holds the keyboard focus, so that nothing
// typed reaches the chapter behind it, and hands it back on close.
export function SearchSlot({ onClose }: SearchSlotProps) {
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  useEffect(() => holdFocus(panel.current), []);
  return (
    <div className="search-backdrop" onMouseDown={onClose}>
      <div
        ref={panel}
        className="search-panel"
        role="dialog"
        aria-modal="true"
        aria-label="Search"
        tabIndex={-1}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <p className="search-empty">Search is coming to Oakscribe soon.</p>
      </div>
    </div>
  );
}

/** Keeps the focus inside `within` until the returned clean-up, which gives it back. */
function holdFocus(within: HTMLElement | null): () => void {
  if (!within) return () => undefined;
  const before = document.activeElement;
  const keepInside = (event: FocusEvent) => {
    if (!(event.target instanceof Node && within.contains(event.target))) within.focus();
  };
  if (!within.contains(before)) within.focus();
  document.addEventListener("focusin", keepInside);
  return () => {
    document.removeEventListener("focusin", keepInside);
    if (before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
  };
}
