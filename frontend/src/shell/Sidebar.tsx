import type { ProjectMeta } from "../bridge/records";
import type { Navigate, SectionKey } from "../model/sections";
import { sections, type SectionEntry } from "./sections";
import { SupportTip } from "./SupportTip";
import { IconButton } from "../shared/IconButton";

interface SidebarProps {
  meta: ProjectMeta;
  section: SectionKey;
  navigate: Navigate;
  onHide: () => void;
  onClose: () => void;
}

export function Sidebar({ meta, section, navigate, onHide, onClose }: SidebarProps) {
  const entry = ({ key, label }: SectionEntry) => (
    <button
      key={key}
      type="button"
      className={`sidebar-item${key === section ? " active" : ""}`}
      aria-current={key === section ? "page" : undefined}
      onClick={() => navigate(key)}
    >
      {label}
    </button>
  );
  return (
    <aside className="sidebar">
      <header className="sidebar-header">
        <span className="sidebar-title" title={meta.name}>
          {meta.name}
        </span>
        <IconButton title="Hide menu" onClick={onHide}>
          «
        </IconButton>
      </header>
      <nav className="sidebar-nav">{sections.filter(({ place }) => place === "navigation").map(entry)}</nav>
      <SupportTip />
      <footer className="sidebar-footer">
        {sections.filter(({ place }) => place === "footer").map(entry)}
        <button type="button" className="sidebar-item" onClick={onClose}>
          Close Project
        </button>
      </footer>
    </aside>
  );
}
