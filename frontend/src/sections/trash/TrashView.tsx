import { useRef, useState } from "react";
import { api } from "../../bridge";
import type { TrashItem } from "../../bridge/records";
import { isItemKind } from "../../model/kinds";
import { kindGlyph } from "../../model/trash-records";
import { errorMessage } from "../../shared/errors";
import { IconButton } from "../../shared/IconButton";
import { useLoad } from "../../shared/load";
import type { SectionProps } from "../../shared/section-props";
import { restoreIntoBoard } from "./restore";
import { emptyTrashQuestion, NEWER_KIND_MESSAGE, restoreWay, trashDetails } from "./rules";
import "./trash.css";

/**
 * Restores one entry. A board item leaves the trash only once its board has
 * it back: at every moment it is in one of the two, whatever stops us midway.
 */
async function restoreEntry(path: string, entry: TrashItem): Promise<void> {
  const way = restoreWay(entry.kind);
  if (way === "unknown") throw new Error(NEWER_KIND_MESSAGE);
  if (way === "file") {
    await api.RestoreTrashItem(path, entry.id);
    return;
  }
  const stored = await api.ReadTrashItem(path, entry.id);
  if (!isItemKind(stored.kind)) throw new Error(NEWER_KIND_MESSAGE);
  await restoreIntoBoard(api, path, stored.kind, stored.content);
  await api.DiscardTrashItem(path, entry.id);
}

export function TrashView({ project }: SectionProps) {
  const path = project.path;
  const list = useLoad(() => api.ListTrash(path), [path]);
  const [message, setMessage] = useState("");
  const [confirming, setConfirming] = useState(false);
  // One action at a time: a second Restore of an item whose board is being
  // written would put it back twice.
  const [busy, setBusy] = useState(false);
  const acting = useRef(false);
  const entries = list.data ?? [];
  const shownMessage = message || list.error;

  // Actions finish even when the view has closed meanwhile: an item on its
  // way back must not be dropped halfway. Only the list's answer is gated.
  async function act(action: () => Promise<void>) {
    if (acting.current) return;
    acting.current = true;
    setBusy(true);
    setMessage("");
    try {
      await action();
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
    acting.current = false;
    setBusy(false);
    list.reload();
  }

  return (
    <div className="trash-view">
      <h1>Trash</h1>
      <p className="trash-intro">
        Anything you delete — chapters, characters, story points, sticky notes, map pins — waits here until you empty
        it. Kept inside the project folder, so it survives closing the app.
      </p>
      {shownMessage && (
        <p className="message" role="alert">
          {shownMessage}
        </p>
      )}
      {list.data !== undefined && entries.length === 0 && <p className="trash-empty">The trash is empty.</p>}
      {entries.length > 0 && (
        <>
          <ul className="trash-list" aria-label="Trash">
            {entries.map((entry) => (
              <li key={entry.id} className="trash-row">
                <span className="trash-title">
                  <span className="trash-glyph" aria-hidden="true">
                    {kindGlyph(entry.kind)}
                  </span>{" "}
                  {entry.title}
                </span>
                <span className="trash-details">{trashDetails(entry)}</span>
                <button type="button" disabled={busy} onClick={() => void act(() => restoreEntry(path, entry))}>
                  Restore
                </button>
                <IconButton
                  title="Delete permanently"
                  disabled={busy}
                  onClick={() => void act(() => api.DiscardTrashItem(path, entry.id).then(() => undefined))}
                >
                  ✕
                </IconButton>
              </li>
            ))}
          </ul>
          {confirming ? (
            <div className="trash-confirm" role="group" aria-label="Empty Trash">
              <span>{emptyTrashQuestion(entries.length)}</span>
              <button
                type="button"
                className="danger-button"
                disabled={busy}
                onClick={() => {
                  setConfirming(false);
                  void act(() => api.EmptyTrash(path).then(() => undefined));
                }}
              >
                Empty Trash
              </button>
              <button type="button" onClick={() => setConfirming(false)}>
                Cancel
              </button>
            </div>
          ) : (
            <button type="button" className="trash-empty-button" onClick={() => setConfirming(true)}>
              Empty Trash…
            </button>
          )}
        </>
      )}
    </div>
  );
}
