import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { Project, ProjectMeta } from "../bridge/records";
import { type Direction, findStepKey, hitField, type Landing, type SearchSteps, stepTrail } from "../editor/find-steps";
import type { SearchTrail } from "../model/find";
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
  // The search the writer last jumped from, for F3; each jump from it makes
  // a new landing, which the section opened lands on once.
  const [trail, setTrail] = useState<SearchTrail | null>(null);
  const [landing, setLanding] = useState<Landing | null>(null);
  // Bumped when files change behind the views (a replace): the view shown is built anew from them.
  const [filesRound, setFilesRound] = useState(0);

  // What the view shows now, when it says (the manuscript's open document):
  // a view built anew after a replace shows it again, not the last jump's.
  const shown = useRef<string | null>(null);
  const rememberShown = useCallback((target: string) => {
    shown.current = target;
  }, []);

  const navigate: Navigate = useCallback((next, target) => {
    shown.current = null;
    setSection(next);
    setFocusTarget(target ?? null);
    setLanding(null);
    if (next !== "manuscript") setFocusMode(false);
  }, []);

  const open = useCallback((opened: Project) => {
    setProject(opened);
    shown.current = null;
    setSection("manuscript");
    setFocusTarget(null);
    setFocusMode(false);
    setSearchOpen(false);
    setTrail(null);
    setLanding(null);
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
  // The matches moved with the files: a landing from before would land elsewhere.
  const filesChanged = useCallback(() => {
    if (shown.current !== null) setFocusTarget(shown.current);
    setFilesRound((round) => round + 1);
    setLanding(null);
  }, []);
  const jump = useCallback(
    (next: SectionKey, target: string, from?: SearchTrail, landAt: Landing["from"] = "first") => {
      navigate(next, target);
      setSearchOpen(false);
      setTrail(from ?? null);
      if (from) setLanding({ field: hitField(from.hits[from.at]?.field ?? ""), from: landAt });
    },
    [navigate],
  );

  // On past the matches of a document (or back before them): the trail's next
  // hit, round past its ends, landing on its first match (or its last).
  const latestTrail = useRef(trail);
  latestTrail.current = trail;
  const beyond = useCallback(
    (direction: Direction) => {
      const held = latestTrail.current;
      if (!held) return;
      const next = stepTrail(held, direction);
      const hit = next.hits[next.at];
      if (hit) jump(hit.section, hit.focusTarget, next, direction === 1 ? "first" : "last");
    },
    [jump],
  );
  const search = useMemo((): SearchSteps | null => trail && { find: trail.find, landing, beyond }, [trail, landing, beyond]);

  // Listened to on the whole window while a project is open; the state is read
  // through a reference so the listener is added once.
  const keyState = useRef({ focusMode, searchOpen, section });
  keyState.current = { focusMode, searchOpen, section };
  const projectOpen = project !== null;
  useEffect(() => {
    if (!projectOpen) return;
    const onKey = (event: KeyboardEvent) => {
      const { section: shown, ...state } = keyState.current;
      // F3 outside an editor goes straight on to the next hit.
      const direction = findStepKey(event);
      if (direction !== null && latestTrail.current && !state.searchOpen) {
        event.preventDefault();
        beyond(direction);
        return;
      }
      const action = shortcutFor(event, [...windowShortcuts, ...sectionEntry(shown).keys], state);
      if (action === null) return;
      event.preventDefault();
      if (action === "open-search") setSearchOpen(true);
      else setFocusMode(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [projectOpen, beyond]);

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
          key={filesRound}
          project={project}
          section={section}
          focusTarget={focusTarget}
          search={search}
          workspace={workspace}
          navigate={navigate}
          onShown={rememberShown}
          onMetaSaved={replaceMeta}
        />
      </main>
      {searchOpen && <SearchPanel project={project} onClose={closeSearch} onJump={jump} onFilesChanged={filesChanged} />}
    </div>
  );
}
