// The Characters section: the list of character files on the left, the
// selected one's sheet on the right.

import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../bridge";
import { characterName, emptyCharacter, serializeCharacter } from "../../model/character";
import { nextJsonName } from "../../model/file-names";
import { outlineMoments, parseOutlines, type OutlineMoment } from "../../model/outline";
import { trashTitle } from "../../model/trash-records";
import { errorMessage } from "../../shared/errors";
import { DocColumnHeader } from "../../shared/DocColumnHeader";
import { IconButton } from "../../shared/IconButton";
import { useLoad, useWhileShown } from "../../shared/load";
import { VirtualItems } from "../../shared/VirtualList";
import { sendToTrash } from "../../shared/send-to-trash";
import type { SectionProps } from "../../shared/section-props";
import { CharacterSheet, type SheetHandle } from "./CharacterSheet";
import type { TrashRow } from "./SheetEditor";
import "../../shared/doc-column.css";
import "./characters.css";

interface Row {
  file: string;
  name: string;
}

const NO_MOMENTS: OutlineMoment[] = [];
const fallbackName = (file: string) => file.replace(/\.json$/, "");

// One call for the whole list: the backend reads each name as parseCharacter does.
async function loadRows(path: string): Promise<Row[]> {
  const listed = await api.ListEntryFields(path, "character", ["name"]);
  return listed.map(({ filename, values: [name = ""] }) => ({ file: filename, name }));
}

async function loadMoments(path: string): Promise<OutlineMoment[]> {
  const [text, scenes, chapters] = await Promise.all([api.ReadOutline(path), api.ListScenes(path), api.ListChapters(path)]);
  const titles = new Map([...scenes, ...chapters].map((doc) => [doc.filename, doc.title]));
  return outlineMoments(parseOutlines(text), titles);
}

export function CharactersView({ project, focusTarget, navigate }: SectionProps) {
  const path = project.path;
  const rows = useLoad(() => loadRows(path), [path]);
  const momentsLoad = useLoad(() => loadMoments(path).catch(() => NO_MOMENTS), [path]);
  const moments = momentsLoad.data ?? NO_MOMENTS;
  const { update } = rows;
  const list = rows.data ?? [];

  const [selected, setSelected] = useState<string | null>(null);
  const [listShown, setListShown] = useState(true);
  const [message, setMessage] = useState("");
  const sheet = useRef<SheetHandle | null>(null);
  const whileShown = useWhileShown();

  useEffect(() => {
    if (rows.error) setMessage(rows.error);
  }, [rows.error]);

  const firstFile = list[0]?.file;
  useEffect(() => {
    if (firstFile !== undefined) setSelected((held) => held ?? firstFile);
  }, [firstFile]);

  useEffect(() => {
    if (focusTarget) setSelected(focusTarget);
  }, [focusTarget]);

  async function newCharacter() {
    if (!rows.data) return;
    setMessage("");
    const file = nextJsonName(
      list.map((row) => row.file),
      "character",
    );
    try {
      await whileShown(api.WriteCharacter(path, file, serializeCharacter(emptyCharacter())));
      update((held) => [...held, { file, name: "" }]);
      setSelected(file);
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
  }

  async function deleteCharacter(file: string) {
    setMessage("");
    // The open sheet's last change goes to the trash with the file, or stays
    // on disk when the delete fails; one that cannot be written stops it.
    if (file === selected && (await sheet.current?.release()) === false) return;
    try {
      await whileShown(api.DeleteCharacter(path, file));
      const remaining = list.filter((row) => row.file !== file);
      update((held) => held.filter((row) => row.file !== file));
      if (file === selected) setSelected(remaining[0]?.file ?? null);
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
  }

  const onSaved = useCallback(
    (file: string, name: string) => update((held) => held.map((row) => (row.file === file ? { file, name } : row))),
    [update],
  );

  const trashRow = useCallback(
    (file: string): TrashRow =>
      (kind, rawTitle, index, item) =>
        void sendToTrash(path, kind, trashTitle(kind, rawTitle), { parent: file, index, item }).catch(() => undefined),
    [path],
  );

  return (
    <div className="characters">
      {listShown && (
        <aside className="doc-column" aria-label="Characters">
          <DocColumnHeader title="Characters" onHide={() => setListShown(false)} />
          <div className="doc-column-scroll">
            <CharacterRows
              rows={list}
              selected={selected}
              onSelect={setSelected}
              onDelete={(file) => void deleteCharacter(file)}
            />
            <button type="button" className="new-doc" disabled={!rows.data} onClick={() => void newCharacter()}>
              + New Character
            </button>
          </div>
          {selected && message && (
            <p className="doc-column-message" role="alert">
              {message}
            </p>
          )}
        </aside>
      )}
      <div className="editor-pane">
        {!listShown && (
          <IconButton className="icon-button show-list" title="Show characters" onClick={() => setListShown(true)}>
            ☰
          </IconButton>
        )}
        {selected ? (
          <CharacterSheet
            key={selected}
            read={() => api.ReadCharacter(path, selected)}
            write={(text) => api.WriteCharacter(path, selected, text)}
            onSaved={(name) => onSaved(selected, name)}
            fallbackName={fallbackName(selected)}
            moments={moments}
            onJump={(nodeId) => navigate("outline", nodeId)}
            onTrashRow={trashRow(selected)}
            handle={sheet}
          />
        ) : (
          <div className="characters-empty">
            <h1>Characters</h1>
            {message ? (
              <p className="message" role="alert">
                {message}
              </p>
            ) : (
              rows.data && <p className="dim">No characters yet — create one to start building your cast.</p>
            )}
          </div>
        )}
      </div>
    </div>
  );
}

interface CharacterRowsProps {
  rows: readonly Row[];
  selected: string | null;
  onSelect: (file: string) => void;
  onDelete: (file: string) => void;
}

const rowKey = (row: Row) => row.file;

// The rows in view only; the selected one is brought into view.
function CharacterRows({ rows, selected, onSelect, onDelete }: CharacterRowsProps) {
  return (
    <VirtualItems
      items={rows}
      keyOf={rowKey}
      shown={selected}
      renderItem={(row) => {
        const active = row.file === selected;
        return (
          <div className={`doc-row${active ? " active" : ""}`}>
            <button
              type="button"
              className={`doc-row-main${active ? " active" : ""}`}
              aria-current={active ? "true" : undefined}
              onClick={() => onSelect(row.file)}
            >
              <span className="doc-row-title">{characterName(row.name, row.file)}</span>
            </button>
            <IconButton className="row-action" title="Move to Trash" onClick={() => onDelete(row.file)}>
              ✕
            </IconButton>
          </div>
        );
      }}
    />
  );
}
