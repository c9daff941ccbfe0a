// One codex entry, bound to its file: read once when built, shown as a page
// (view mode) or a form (edit mode), and saved by itself after each change.

import { type Ref, useEffect, useId, useImperativeHandle, useState } from "react";
import {
  isCodexEntryEmpty,
  parseCodexEntry,
  parseCodexEntryFile,
  serializeCodexEntry,
  type CodexEntry,
} from "../../model/codex-entry";
import { trimSpace } from "../../model/document";
import { saveStatusText } from "../../shared/autosave";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { useBoardFile } from "../../shared/board-file";
import { PronunciationField } from "../../shared/PronunciationField";
import { BulletEditor } from "./BulletEditor";
import { EntryBody } from "./EntryBody";

export interface SavedEntry {
  title: string;
  category: string;
}

export interface EntryEditorHandle {
  /** Before the file goes to the trash (see BoardFile.release). */
  release(): Promise<boolean>;
}

interface CodexEntryEditorProps {
  read: () => Promise<string>;
  write: (text: string) => Promise<unknown>;
  /** After each successful save: the trimmed title (or the fallback) and the trimmed category. */
  onSaved: (saved: SavedEntry) => void;
  /** The file name without ".json". */
  fallbackTitle: string;
  /** Offered in the category field. */
  categories: readonly string[];
  handle?: Ref<EntryEditorHandle>;
}

export function CodexEntryEditor({ read, write, onSaved, fallbackTitle, categories, handle }: CodexEntryEditorProps) {
  const file = useBoardFile<CodexEntry>({
    read,
    write: async (text) => {
      await write(text);
      const { title, category } = parseCodexEntry(text);
      onSaved({ title: trimSpace(title) || fallbackTitle, category: trimSpace(category) });
    },
    parse: parseCodexEntryFile,
    serialize: serializeCodexEntry,
  });
  const { board: entry, edit, release } = file;
  const [mode, setMode] = useState<"view" | "edit" | null>(null);
  const categoryList = useId();

  useEffect(() => {
    if (entry !== undefined && mode === null) setMode(isCodexEntryEmpty(entry) ? "edit" : "view");
  }, [entry, mode]);

  useImperativeHandle(handle, () => ({ release }), [release]);

  if (file.loadError) {
    return (
      <div className="codex-editor">
        <p className="codex-editor-error">{file.loadError}</p>
      </div>
    );
  }
  if (entry === undefined || mode === null) return <div className="codex-editor" />;

  const change = (field: keyof CodexEntry) => (value: string) => edit((held) => ({ ...held, [field]: value }));
  const title = trimSpace(entry.title) || fallbackTitle;
  const status = saveStatusText(file.save);

  return (
    <div className="codex-editor">
      <div className="codex-editor-bar">
        <button type="button" onClick={() => setMode(mode === "view" ? "edit" : "view")}>
          {mode === "view" ? "Edit" : "Done"}
        </button>
      </div>
      {mode === "view" ? (
        <article className="codex-page">
          <h1>{title}</h1>
          {trimSpace(entry.pronunciation) !== "" && <p className="codex-pronunciation">{entry.pronunciation}</p>}
          {trimSpace(entry.category) !== "" && <p className="codex-category">{entry.category}</p>}
          {trimSpace(entry.body) !== "" ? (
            <EntryBody body={entry.body} />
          ) : (
            <p className="dim codex-nothing">Nothing written yet. Press Edit to start this entry.</p>
          )}
        </article>
      ) : (
        <div className="codex-form">
          <input
            className="codex-title"
            value={entry.title}
            placeholder="Entry title"
            spellCheck
            onChange={(event) => change("title")(event.target.value)}
            onKeyDown={blurOnEnter}
          />
          <PronunciationField
            value={entry.pronunciation}
            placeholder="e.g. AZ-er-oth · /ˈæzɛrɒθ/"
            onChange={change("pronunciation")}
          />
          <label className="codex-field">
            <span className="field-label">Category</span>
            <input
              value={entry.category}
              placeholder="e.g. Magic, Politics, Locations"
              list={categoryList}
              onChange={(event) => change("category")(event.target.value)}
              onKeyDown={blurOnEnter}
            />
            <datalist id={categoryList}>
              {categories.map((category) => (
                <option key={category} value={category} />
              ))}
            </datalist>
          </label>
          <BulletEditor body={entry.body} onChange={change("body")} />
        </div>
      )}
      {status !== "" && <p className={`codex-status save-${file.save.status}`}>{status}</p>}
    </div>
  );
}
