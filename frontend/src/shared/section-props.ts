import type { Project, ProjectMeta } from "../bridge/records";
import type { SearchSteps } from "../editor/find-steps";
import type { Navigate } from "../model/sections";

/** What the shell's workspace looks like; the manuscript hides its list and dims in focus mode. */
export interface Workspace {
  sidebarShown: boolean;
  focusMode: boolean;
  toggleFocusMode: () => void;
}

/** What every section view is given. */
export interface SectionProps {
  project: Project;
  /** What to bring into view, in the section's own form (model/sections); null for none. */
  focusTarget: string | null;
  /** The search the writer jumped from, while there is one; its landing is for the focus target. */
  search: SearchSteps | null;
  navigate: Navigate;
  /** Told what the view now shows (the manuscript's open document), so a view built anew shows it again. */
  onShown?: (focusTarget: string) => void;
  /** Replaces the held project's metadata with a saved one. */
  onMetaSaved: (meta: ProjectMeta) => void;
  workspace: Workspace;
}
