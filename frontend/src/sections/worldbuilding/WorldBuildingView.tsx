// The World Building section: the codex of lore entries on one tab, the atlas
// of maps on the other. The codex list is read here and handed to the atlas,
// whose markers link to entries.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../bridge";
import {
  categoriesInUse,
  categorySuggestions,
  codexDisplayTitle,
  codexFileTitle,
  emptyCodexEntry,
  groupByCategory,
  serializeCodexEntry,
  type CodexListing,
} from "../../model/codex-entry";
import { nextJsonName } from "../../model/file-names";
import { parseWorldTarget } from "../../model/sections";
import { errorMessage } from "../../shared/errors";
import { DocColumnHeader } from "../../shared/DocColumnHeader";
import { IconButton } from "../../shared/IconButton";
import { useLoad, useWhileShown } from "../../shared/load";
import { useVirtualList, VirtualList } from "../../shared/VirtualList";
import type { SectionProps } from "../../shared/section-props";
import { AtlasView } from "./AtlasView";
import { CodexEntryEditor, type EntryEditorHandle, type SavedEntry } from "./CodexEntryEditor";
import "../../shared/doc-column.css";
import "./world.css";

type Tab = "codex" | "atlas";

const NO_ENTRIES: CodexListing[] = [];

// One call for the whole list: the backend reads each field as parseCodexEntry does.
async function listEntries(path: string): Promise<CodexListing[]> {
  const listed = await api.ListEntryFields(path, "codex", ["title", "category"]);
  return listed.map(({ filename, values: [title = "", category = ""] }) => ({ filename, title, category }));
}

export function WorldBuildingView({ project, focusTarget }: SectionProps) {
  const path = project.path;
  const [tab, setTab] = useState<Tab>("codex");
  const list = useLoad(() => listEntries(path), [path]);
  const { update } = list;
  const entries = list.data ?? NO_ENTRIES;
  const loaded = list.data !== undefined && !list.loading;
  const [selected, setSelected] = useState<string | null>(null);
  const [listShown, setListShown] = useState(true);
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const editor = useRef<EntryEditorHandle | null>(null);
  const whileShown = useWhileShown();

  useEffect(() => {
    if (list.error) setMessage(list.error);
  }, [list.error]);

  const firstEntry = entries[0]?.filename;
  useEffect(() => {
    if (loaded && firstEntry !== undefined) setSelected((held) => held ?? firstEntry);
    // Only a finished load selects; later changes of the list do not.
  }, [loaded]);

  useEffect(() => {
    const target = parseWorldTarget(focusTarget);
    if (!target) return;
    setTab(target.tab);
    if (target.tab === "codex") setSelected(target.filename);
  }, [focusTarget]);

  const openEntry = useCallback((filename: string) => {
    setSelected(filename);
    setTab("codex");
  }, []);

  const suggestions = useMemo(() => categorySuggestions(categoriesInUse(entries)), [entries]);

  // Only from the loaded list: before it the next free name is unknown.
  async function newEntry() {
    if (busy || !loaded) return;
    setMessage("");
    setBusy(true);
    const filename = nextJsonName(
      entries.map((entry) => entry.filename),
      "entry",
    );
    try {
      await whileShown(api.WriteCodexEntry(path, filename, serializeCodexEntry(emptyCodexEntry())));
      update((held) => [...held, { filename, title: "", category: "" }]);
      setSelected(filename);
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
    setBusy(false);
  }

  async function deleteEntry(filename: string) {
    setMessage("");
    // The open entry's last change goes to the trash with the file, or stays
    // on disk when the delete fails; one that cannot be written stops it.
    if (selected === filename && (await editor.current?.release()) === false) return;
    try {
      await whileShown(api.DeleteCodexEntry(path, filename));
      const rest = entries.filter((entry) => entry.filename !== filename);
      update((held) => held.filter((entry) => entry.filename !== filename));
      if (selected === filename) setSelected(rest[0]?.filename ?? null);
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
  }

  const onSaved = useCallback(
    (filename: string, { title, category }: SavedEntry) =>
      update((held) => held.map((entry) => (entry.filename === filename ? { ...entry, title, category } : entry))),
    [update],
  );

  return (
    <div className="world">
      <nav className="world-tabs" aria-label="World Building">
        {(["codex", "atlas"] as const).map((key) => (
          <button
            key={key}
            type="button"
            className={`world-tab${tab === key ? " active" : ""}`}
            aria-pressed={tab === key}
            onClick={() => setTab(key)}
          >
            {key === "codex" ? "Codex" : "Atlas"}
          </button>
        ))}
      </nav>
      {tab === "atlas" ? (
        <AtlasView project={project} entries={entries} onOpenEntry={openEntry} />
      ) : (
        <div className="codex">
          {listShown && (
            <aside className="doc-column" aria-label="Entries">
              <DocColumnHeader title="Entries" onHide={() => setListShown(false)} />
              <div className="doc-column-scroll">
                <EntryRows
                  entries={entries}
                  selected={selected}
                  onSelect={setSelected}
                  onDelete={(filename) => void deleteEntry(filename)}
                />
                <button type="button" className="new-doc" disabled={busy || !loaded} onClick={() => void newEntry()}>
                  + New Entry
                </button>
              </div>
              {selected && message && (
                <p className="doc-column-message" role="alert">
                  {message}
                </p>
              )}
            </aside>
          )}
          <div className="codex-pane">
            {!listShown && (
              <IconButton className="icon-button show-list" title="Show entries" onClick={() => setListShown(true)}>
                ☰
              </IconButton>
            )}
            {selected ? (
              <CodexEntryEditor
                key={selected}
                read={() => api.ReadCodexEntry(path, selected)}
                write={(text) => api.WriteCodexEntry(path, selected, text)}
                onSaved={(saved) => onSaved(selected, saved)}
                fallbackTitle={codexFileTitle(selected)}
                categories={suggestions}
                handle={editor}
              />
            ) : (
              <div className="codex-empty">
                <h1>World Building</h1>
                {message ? (
                  <p className="message" role="alert">
                    {message}
                  </p>
                ) : (
                  loaded && (
                    <p className="dim">
                      No entries yet — create one to start building your world's lore, locations, and magic.
                    </p>
                  )
                )}
              </div>
            )}
          </div>
        </div>
      )}
    </div>
  );
}

interface EntryRowsProps {
  entries: readonly CodexListing[];
  selected: string | null;
  onSelect: (filename: string) => void;
  onDelete: (filename: string) => void;
}

/** A category's heading, or one of its entries. */
type ListItem = { heading: string } | { entry: CodexListing };

// The entries by category, as one list of headings and rows of which only
// those in view are mounted; the selected entry is brought into view.
function EntryRows({ entries, selected, onSelect, onDelete }: EntryRowsProps) {
  const items = useMemo(
    () =>
      groupByCategory(entries).flatMap((group): ListItem[] => [
        { heading: group.category },
        ...group.entries.map((entry) => ({ entry })),
      ]),
    [entries],
  );
  const keyOf = useCallback((index: number) => {
    const item = items[index];
    if (item === undefined) return "";
    return "heading" in item ? `heading:${item.heading}` : `entry:${item.entry.filename}`;
  }, [items]);
  const kindOf = useCallback((index: number) => (keyOf(index).startsWith("heading:") ? "heading" : "row"), [keyOf]);
  const list = useVirtualList({ count: items.length, keyOf, kindOf, shown: selected && `entry:${selected}` });
  return (
    <VirtualList
      rows={list}
      renderRow={(index) => {
        const item = items[index];
        if (item === undefined) return null;
        if ("heading" in item) return <h2 className="doc-column-heading codex-group-heading">{item.heading}</h2>;
        const { entry } = item;
        return (
          <div className={`doc-row${entry.filename === selected ? " active" : ""}`}>
            <button type="button" className="doc-row-main" onClick={() => onSelect(entry.filename)}>
              <span className="doc-row-title">{codexDisplayTitle(entry)}</span>
            </button>
            <IconButton className="row-action" title="Move to Trash" onClick={() => onDelete(entry.filename)}>
              ✕
            </IconButton>
          </div>
        );
      }}
    />
  );
}
