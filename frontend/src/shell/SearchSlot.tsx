import { useEffect } from "react";
import type { Project } from "../bridge/records";
import type { SectionKey } from "../model/sections";

export interface SearchSlotProps {
  project: Project;
  onClose: () => void;
  onJump: (section: SectionKey, focusTarget: string) => void;
}

// Where the project search panel opens over the workspace. Until the panel
// exists this is an empty overlay that closes like the panel will: Escape or
// a click outside.
export function SearchSlot({ onClose }: SearchSlotProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="search-backdrop" onMouseDown={onClose}>
      <div className="search-panel" role="dialog" aria-label="Search" onMouseDown={(event) => event.stopPropagation()}>
        <p className="search-empty">Search is coming to Oakscribe soon.</p>
      </div>
    </div>
  );
}
