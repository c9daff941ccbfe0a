import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Project, ProjectMeta } from "../bridge/records";
import { SectionView } from "./SectionView";
import type { Navigate, SectionKey } from "../model/sections";
import type { Workspace } from "../shared/section-props";
import { sectionEntry } from "./sections";
import { shortcutFor, windowShortcuts } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import "./shell.css";
import { StartScreen } from "./StartScreen";
import { IconButton } from "../shared/IconButton";
import { SearchPanel } from "../search/SearchPanel";

// The root of the interface and the only holder of the open project.
export function InterfaceShell() {
  const [project, setProject] = useState<Project | null>(null);
  const [section, setSection] = useState<SectionKey>("manuscript");
  const [focusTarget, setFocusTarget] = useState<string | null>(null);
  const [sidebarShown, setSidebarShown] = useState(true);
  const [focusMode, setFocusMode] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);

  const navigate: Navigate = useCallback((next, target) => {
    setSection(next);
    setFocusTarget(target ?? null);
    if (next !== "manuscript") setFocusMode(false);
  }, []);

  const open = useCallback((opened: Project) => {
    setProject(opened);
    setSection("manuscript");
    setFocusTarget(null);
    setFocusMode(false);
    setSearchOpen(false);
  }, []);

  // Bound to the project shown: a save that ends after the writer closed it
  // (or opened another) changes nothing.
  const heldPath = project?.path ?? null;
  const replaceMeta = useCallback(
    (meta: ProjectMeta) => setProject((held) => (held && held.path === heldPath ? { path: held.path, meta } : held)),
    [heldPath],
  );

  const toggleFocusMode = useCallback(() => setFocusMode((on) => !on), []);
  const closeSearch = useCallback(() => setSearchOpen(false), []);
  const jump = useCallback(
    (next: SectionKey, target: string) => {
      navigate(next, target);
      setSearchOpen(false);
    },
    [navigate],
  );

  // Listened to on the whole window while a project is open; the state is read
  // through a reference so the listener is added once.
  const keyState = useRef({ focusMode, searchOpen, section });
  keyState.current = { focusMode, searchOpen, section };
  const projectOpen = project !== null;
  useEffect(() => {
    if (!projectOpen) return;
    const onKey = (event: KeyboardEvent) => {
      const { section: shown, ...state } = keyState.current;
      const action = shortcutFor(event, [...windowShortcuts, ...sectionEntry(shown).keys], state);
      if (action === null) return;
      event.preventDefault();
      if (action === "open-search") setSearchOpen(true);
      else setFocusMode(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [projectOpen]);

  const workspace: Workspace = useMemo(
    () => ({ sidebarShown, focusMode, toggleFocusMode }),
    [sidebarShown, focusMode, toggleFocusMode],
  );

  if (!project) return <StartScreen onOpen={open} />;

  return (
    <div className={`workspace${focusMode ? " focus-mode" : ""}`}>
      {!focusMode &&
        (sidebarShown ? (
          <Sidebar
            meta={project.meta}
            section={section}
            navigate={navigate}
            onHide={() => setSidebarShown(false)}
            onClose={() => setProject(null)}
          />
        ) : (
          <div className="rail">
            <IconButton title="Show menu" onClick={() => setSidebarShown(true)}>
              ☰
            </IconButton>
          </div>
        ))}
      <main className="main-area">
        <SectionView
          project={project}
          section={section}
          focusTarget={focusTarget}
          workspace={workspace}
          navigate={navigate}
          onMetaSaved={replaceMeta}
        />
      </main>
      {searchOpen && <SearchPanel project={project} onClose={closeSearch} onJump={jump} />}
    </div>
  );
}
