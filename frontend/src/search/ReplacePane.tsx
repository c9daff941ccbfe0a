import { useEffect, useRef, useState } from "react";
import { api } from "../bridge";
import type { ReplacePreview, ReplacePreviewDocument } from "../bridge/records";
import type { FindRequest } from "../model/find";
import { liveAutosaves } from "../shared/autosave";
import { changeBehindViews } from "../shared/change-behind-views";
import { errorMessage } from "../shared/errors";
import { useWhileShown } from "../shared/load";
import { counted } from "./hit-lines";
import { wellFormed } from "../bridge/transport";
import { isBlankQuery } from "./query";
import { documentWarnings, replacedLines, restoredLines } from "./replace-outcome";
import {
  documentBox,
  everyMatch,
  isMatchTicked,
  replaceChoices,
  ticked,
  toggleDocument,
  toggleMatch,
  type ReplaceSelection,
} from "./replace-selection";

/** Past this many listed matches, a document's matches are shown only when the writer opens it. */
const SHOWN_AT_ONCE = 200;

interface Asked extends FindRequest {
  replacement: string;
}

interface Shown {
  asked: Asked;
  preview: ReplacePreview;
  selection: ReplaceSelection;
  /** Documents whose matches are listed. */
  opened: ReadonlySet<string>;
}

interface Outcome {
  lines: string[];
  undo: boolean;
}

// The last replace's outcome per book, so that reopening the panel still offers its undo.
const lastOutcomes = new Map<string, Outcome>();

const docKey = (doc: ReplacePreviewDocument) => `${doc.kind}:${doc.filename}`;

function openedAtFirst(preview: ReplacePreview): Set<string> {
  const listed = preview.documents.reduce((sum, doc) => sum + doc.matches.length, 0);
  return new Set(listed <= SHOWN_AT_ONCE ? preview.documents.map(docKey) : []);
}

export interface ReplacePaneProps {
  path: string;
  find: FindRequest;
  /** After a replace or its undo wrote files, while the views are held from writing. */
  onReplaced: () => void;
}

// Replace across the book: a preview the writer ticks through, then the
// replace with every open editor written first and the views read again after.
export function ReplacePane({ path, find, onReplaced }: ReplacePaneProps) {
  const [replacement, setReplacement] = useState("");
  const [shown, setShown] = useState<Shown | null>(null);
  const [busy, setBusy] = useState(false);
  const [outcome, setShownOutcome] = useState<Outcome | null>(() => lastOutcomes.get(path) ?? null);
  const [error, setError] = useState("");
  const whileShown = useWhileShown();
  // The buttons of a preview or an outcome go once pressed: the focus comes back
  // here, where the panel's keys still reach it.
  const field = useRef<HTMLInputElement>(null);
  const refocus = () => field.current?.focus();
  const setOutcome = (next: Outcome) => {
    lastOutcomes.set(path, next);
    setShownOutcome(next);
  };

  // A preview stands for what was asked; another query or replacement drops it.
  const asked: Asked = { ...find, replacement };
  const stale = shown !== null && JSON.stringify(shown.asked) !== JSON.stringify(asked);
  useEffect(() => {
    if (stale) setShown(null);
  }, [stale]);

  async function run<T>(step: () => Promise<T>, then: (result: T) => void) {
    setBusy(true);
    setError("");
    try {
      then(await whileShown(step()));
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  }

  // What was typed a moment ago is in the preview: pending edits are written first.
  const previewAll = () =>
    run(
      async () => {
        await liveAutosaves.flush();
        return api.PreviewReplace(path, wellFormed(find.query), wellFormed(replacement), find.options);
      },
      (preview) => setShown({ asked, preview, selection: everyMatch, opened: openedAtFirst(preview) }),
    );

  const replace = (held: Shown) =>
    run(
      () =>
        changeBehindViews(
          () =>
            api.ReplaceInBook(
              path,
              wellFormed(held.asked.query),
              wellFormed(held.asked.replacement),
              held.asked.options,
              replaceChoices(held.preview.documents, held.selection),
            ),
          onReplaced,
        ),
      (result) => {
        setShown(null);
        setOutcome({ lines: replacedLines(result), undo: result.undo });
        refocus();
      },
    );

  const undo = () =>
    run(
      () => changeBehindViews(() => api.UndoReplace(path), onReplaced),
      (result) => {
        setOutcome({ lines: restoredLines(result), undo: false });
        refocus();
      },
    );

  const current = stale ? null : shown;
  return (
    <div className="replace-pane">
      <div className="replace-row">
        <input
          ref={field}
          className="replace-field"
          autoFocus
          spellCheck={false}
          placeholder="Replace with"
          aria-label="Replace with"
          value={replacement}
          onChange={(event) => setReplacement(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !busy && !isBlankQuery(find.query)) void previewAll();
          }}
        />
        <button type="button" disabled={busy || isBlankQuery(find.query)} onClick={() => void previewAll()}>
          Replace all…
        </button>
      </div>
      {error && <p className="replace-error">{error}</p>}
      {outcome && !current && (
        <div className="replace-outcome" role="status">
          {outcome.lines.map((line) => (
            <p key={line}>{line}</p>
          ))}
          {outcome.undo && (
            <button type="button" disabled={busy} onClick={() => void undo()}>
              Undo replace
            </button>
          )}
        </div>
      )}
      {current && (
        <PreviewList
          shown={current}
          busy={busy}
          onChange={(next) => setShown(next)}
          onReplace={() => void replace(current)}
          onCancel={() => {
            setShown(null);
            refocus();
          }}
        />
      )}
    </div>
  );
}

interface PreviewListProps {
  shown: Shown;
  busy: boolean;
  onChange: (next: Shown) => void;
  onReplace: () => void;
  onCancel: () => void;
}

function PreviewList({ shown, busy, onChange, onReplace, onCancel }: PreviewListProps) {
  const { preview, selection, opened, asked } = shown;
  const chosen = ticked(preview.documents, selection);
  const select = (next: ReplaceSelection) => onChange({ ...shown, selection: next });
  const flipOpened = (key: string) => {
    const next = new Set(opened);
    if (!next.delete(key)) next.add(key);
    onChange({ ...shown, opened: next });
  };
  const warned = preview.documents.filter((doc) => documentBox(selection, doc) !== "unticked" && documentWarnings(doc).length > 0);

  if (preview.documents.length === 0) {
    return (
      <div className="replace-preview">
        <p className="replace-summary">No matches in chapters or scenes.</p>
        <div className="replace-actions">
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
        </div>
      </div>
    );
  }
  return (
    <div className="replace-preview">
      <p className="replace-summary">
        {counted(preview.matches, "match", "matches")} in {counted(preview.documents.length, "document", "documents")}
      </p>
      <p className="replace-note">Replace changes chapters and scenes only.</p>
      <ul className="replace-documents">
        {preview.documents.map((doc) => {
          const key = docKey(doc);
          const box = documentBox(selection, doc);
          const isOpen = opened.has(key);
          return (
            <li key={key} className="replace-document">
              <div className="replace-document-head">
                <input
                  type="checkbox"
                  aria-label={`Replace in ${doc.title}`}
                  checked={box !== "unticked"}
                  ref={(element) => {
                    if (element) element.indeterminate = box === "partly";
                  }}
                  onChange={() => select(toggleDocument(selection, doc))}
                />
                <button type="button" className="replace-document-title" aria-expanded={isOpen} onClick={() => flipOpened(key)}>
                  {doc.title || doc.filename}
                </button>
                <span className="replace-document-count">{counted(doc.count, "match", "matches")}</span>
              </div>
              {documentWarnings(doc).map((warning) => (
                <p key={warning} className="replace-warning">
                  {warning}
                </p>
              ))}
              {isOpen && (
                <ul className="replace-matches">
                  {doc.matches.map((match, at) => (
                    <li key={at} className="replace-match">
                      <label>
                        <input
                          type="checkbox"
                          checked={isMatchTicked(selection, doc, at)}
                          onChange={() => select(toggleMatch(selection, doc, at))}
                        />
                        <span className="search-snippet">
                          {match.snippet.before}
                          <del>{match.snippet.match}</del>
                          <ins>{asked.replacement}</ins>
                          {match.snippet.after}
                        </span>
                      </label>
                    </li>
                  ))}
                  {doc.count > doc.matches.length && (
                    <li className="replace-more">
                      and {counted(doc.count - doc.matches.length, "more match", "more matches")}, replaced with the document
                    </li>
                  )}
                </ul>
              )}
            </li>
          );
        })}
      </ul>
      {warned.length > 0 && (
        <p className="replace-warning">
          Check the warnings above: {counted(warned.length, "document", "documents")} would lose a title or all of its text.
        </p>
      )}
      <div className="replace-actions">
        <button type="button" className="primary" disabled={busy || chosen.matches === 0} onClick={onReplace}>
          Replace {chosen.matches.toLocaleString("en-US")}
        </button>
        <button type="button" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
