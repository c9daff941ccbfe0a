import { useMemo } from "react";
import type { Project, ProjectMeta } from "../bridge/records";
import { normalizeFocus } from "../shared/focus";
import { ManuscriptView } from "../sections/manuscript/ManuscriptView";
import { sectionLabel, type Navigate, type SectionKey } from "./sections";

export interface SectionViewProps {
  project: Project;
  section: SectionKey;
  focusTarget: string | null;
  sidebarShown: boolean;
  focusMode: boolean;
  toggleFocusMode: () => void;
  navigate: Navigate;
  onMetaSaved: (meta: ProjectMeta) => void;
}

// The current section's view. Each is built anew when its section is shown
// and discarded when another is, so views keep no state across sections.
export function SectionView(props: SectionViewProps) {
  const { project, section, focusTarget } = props;
  const focusSettings = useMemo(() => normalizeFocus(project.meta.focus), [project.meta.focus]);
  switch (section) {
    case "manuscript":
      return (
        <ManuscriptView
          project={project}
          focusTarget={focusTarget}
          sidebarShown={props.sidebarShown}
          focusMode={props.focusMode}
          focusSettings={focusSettings}
          toggleFocusMode={props.toggleFocusMode}
        />
      );
    case "trash":
    case "settings":
      return (
        <div className="page">
          <SectionHeading section={section} />
        </div>
      );
    default:
      return <SectionHeading section={section} />;
  }
}

// Sections whose views are still to come show their heading.
function SectionHeading({ section }: { section: SectionKey }) {
  return (
    <section className="section-placeholder">
      <h1>{sectionLabel(section)}</h1>
    </section>
  );
}
