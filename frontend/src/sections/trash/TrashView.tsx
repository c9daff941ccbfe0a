import { useState } from "react";
import { api } from "../../bridge";
import type { TrashItem } from "../../bridge/records";
import { isItemKind, kindGlyph } from "../../model/trash-records";
import { errorMessage } from "../../shared/errors";
import { IconButton } from "../../shared/IconButton";
import { useLoad } from "../../shared/load";
import { sendBackToTrash } from "../../shared/send-to-trash";
import type { SectionProps } from "../../shell/section-props";
import { restoreIntoBoard } from "./restore";
import { emptyTrashQuestion, trashDetails } from "./rules";
import "./trash.css";

/** Restores one entry; a board item that cannot go back into its board goes straight back to the trash. */
async function restoreEntry(path: string, entry: TrashItem): Promise<void> {
  const result = await api.RestoreTrashItem(path, entry.id);
  if (!isItemKind(result.kind)) return;
  try {
    await restoreIntoBoard(api, path, result.kind, result.content);
  } catch (failure) {
    // The backend has already taken it out of the trash; a failure of this
    // second step is what the writer is told instead.
    await sendBackToTrash(path, result.kind, entry.title, result.content);
    throw failure;
  }
}

export function TrashView({ project }: SectionProps) {
  const path = project.path;
  const list = useLoad(() => api.ListTrash(path), [path]);
  const [message, setMessage] = useState("");
  const [confirming, setConfirming] = useState(false);
  const entries = list.data ?? [];
  const shownMessage = message || list.error;

  // Actions finish even when the view has closed meanwhile: an item on its
  // way back must not be dropped halfway. Only the list's answer is gated.
  async function act(action: () => Promise<void>) {
    setMessage("");
    try {
      await action();
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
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
                <button type="button" onClick={() => void act(() => restoreEntry(path, entry))}>
                  Restore
                </button>
                <IconButton title="Delete permanently" onClick={() => void act(() => api.DiscardTrashItem(path, entry.id).then(() => undefined))}>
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
