import { useMemo, useRef, useState, type ChangeEvent } from "react";
import { api, type Progress } from "../../bridge";
import type { ProjectMeta } from "../../bridge/records";
import type { DocFormat } from "../../model/document";
import { normalizeFocus } from "../../model/focus";
import { BackupPanel } from "../../backup/BackupPanel";
import { saveStatusText, useAutosave } from "../../shared/autosave";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { changeBehindViews } from "../../shared/change-behind-views";
import { errorMessage } from "../../shared/errors";
import { useWhileShown } from "../../shared/load";
import type { SectionProps } from "../../shared/section-props";
import { Collapsible } from "./Collapsible";
import { CompilePanel } from "./compile/CompilePanel";
import { FocusRows } from "./FocusRows";
import {
  draftAfterSwitch,
  draftFormat,
  exportedText,
  formatSwitchQuestion,
  goalFromText,
  withFocusSwitch,
  type FocusSwitch,
} from "./rules";
import { TextSizeRow } from "./TextSizeRow";
import "./settings.css";

type TextField = "name" | "author" | "description";
type GoalField = "wordCountGoal" | "dailyWordGoal";

export function SettingsView({ project, onMetaSaved }: SectionProps) {
  const path = project.path;
  // Taken once; afterwards only the writer's edits and a format switch change it.
  const [draft, setDraft] = useState<ProjectMeta>(project.meta);
  const latest = useRef(draft);
  const [goalTexts, setGoalTexts] = useState(() => ({
    wordCountGoal: String(project.meta.wordCountGoal),
    dailyWordGoal: String(project.meta.dailyWordGoal),
  }));
  const [converting, setConverting] = useState(false);
  const [converted, setConverted] = useState<Progress | null>(null);
  const [conversionMessage, setConversionMessage] = useState("");
  const [exportMessage, setExportMessage] = useState("");
  const whileShown = useWhileShown();

  // A save made during a format switch waits for it (see changeBehindViews):
  // written then, the draft would put the old format back into project.json.
  const autosave = useAutosave(async () => {
    onMetaSaved(await api.SaveProjectMeta(path, latest.current));
  });

  function edit(change: (held: ProjectMeta) => ProjectMeta) {
    const next = change(latest.current);
    latest.current = next;
    setDraft(next);
    autosave.changed();
  }

  const textField = (field: TextField) => (event: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    const value = event.target.value;
    edit((held) => ({ ...held, [field]: value }));
  };

  // The field keeps the text as typed (it may be empty); the draft takes its number.
  const goalInput = (field: GoalField, label: string) => (
    <label className="settings-field">
      <span className="settings-label">{label}</span>
      <input
        type="number"
        min={0}
        value={goalTexts[field]}
        onChange={(event) => {
          const text = event.target.value;
          setGoalTexts((held) => ({ ...held, [field]: text }));
          edit((held) => ({ ...held, [field]: goalFromText(text) }));
        }}
        onKeyDown={blurOnEnter}
      />
    </label>
  );

  const focus = useMemo(() => normalizeFocus(draft.focus), [draft.focus]);
  const switchFocus = (which: FocusSwitch, on: boolean) => edit((held) => withFocusSwitch(held, which, on));

  async function switchFormat(target: DocFormat) {
    if (converting || target === draftFormat(latest.current)) return;
    if (!window.confirm(formatSwitchQuestion(target))) return;
    setConverting(true);
    setConversionMessage("");
    // Pending edits are written first: this view's, so that the switch saves them with the
    // new format, and a closed editor's, which would otherwise land under the old name.
    try {
      await changeBehindViews(
        () => api.SetManuscriptFormat(path, target, { onProgress: setConverted }),
        (saved) => {
          const next = draftAfterSwitch(latest.current, saved, autosave.isDirty());
          latest.current = next;
          setDraft(next);
          // Also after the view closed: the shell must know the files' new extension.
          onMetaSaved(saved);
        },
      );
    } catch (failure) {
      setConversionMessage(errorMessage(failure));
    } finally {
      setConverting(false);
      setConverted(null);
    }
  }

  async function exportAs(format: DocFormat) {
    setExportMessage("Exporting…");
    try {
      setExportMessage(exportedText(await whileShown(api.ExportManuscript(path, format))));
    } catch (failure) {
      setExportMessage(`Export failed: ${errorMessage(failure)}`);
    }
  }

  const format = draftFormat(draft);
  const formatChoice = (value: DocFormat, label: string) => (
    <label className="settings-check">
      <input
        type="radio"
        name="manuscript-format"
        value={value}
        checked={format === value}
        disabled={converting}
        onChange={() => void switchFormat(value)}
      />
      {label}
    </label>
  );

  return (
    <div className="settings-view">
      <h1>Project Settings</h1>
      <p className="settings-subtitle">Stored in project.json — changes save automatically.</p>

      <div className="settings-form">
        <label className="settings-field">
          <span className="settings-label">Title</span>
          <input type="text" value={draft.name} onChange={textField("name")} onKeyDown={blurOnEnter} />
        </label>
        <label className="settings-field">
          <span className="settings-label">Author</span>
          <input type="text" value={draft.author} onChange={textField("author")} onKeyDown={blurOnEnter} />
        </label>
        <label className="settings-field">
          <span className="settings-label">Description</span>
          <textarea className="settings-description" value={draft.description} onChange={textField("description")} />
        </label>
        {goalInput("wordCountGoal", "Word count goal")}
        {goalInput("dailyWordGoal", "Session word goal")}
        <p className={`settings-save save-${autosave.status}`} role="status">
          {saveStatusText(autosave)}
        </p>
        <TextSizeRow />
      </div>

      <div className="settings-sections">
        <Collapsible title="Focus mode">
          <p className="settings-hint">
            What focus mode does. Use the ⓘ on any setting to keep it on all the time, even when you're not in focus
            mode.
          </p>
          <FocusRows focus={focus} onSwitch={switchFocus} />
        </Collapsible>

        <Collapsible title="Manuscript format">
          <p className="settings-hint">
            How chapter and scene files are stored on disk. Switching converts every existing file.
          </p>
          <div className="settings-choices" role="radiogroup" aria-label="Manuscript format">
            {formatChoice("md", "Markdown (.md) — title as a “# ” heading")}
            {formatChoice("txt", "Plain text (.txt) — title on the first line")}
          </div>
          {converting && <p className="settings-hint">Converting…</p>}
          {converting && converted && converted.total > 0 && (
            <progress
              className="settings-progress"
              aria-label="Documents converted"
              value={converted.done}
              max={converted.total}
            />
          )}
          {conversionMessage && (
            <p className="message" role="alert">
              {conversionMessage}
            </p>
          )}
        </Collapsible>

        <Collapsible title="Export manuscript">
          <p className="settings-hint">
            Stitch every chapter, in order, into a single file — independent of how it’s stored.
          </p>
          <div className="settings-buttons">
            <button type="button" onClick={() => void exportAs("md")}>
              Export as Markdown (.md)
            </button>
            <button type="button" onClick={() => void exportAs("txt")}>
              Export as Plain text (.txt)
            </button>
          </div>
          {exportMessage && <p className="settings-export-message">{exportMessage}</p>}
        </Collapsible>

        <Collapsible title="Compile">
          <CompilePanel path={path} title={draft.name} author={draft.author} />
        </Collapsible>

        <Collapsible title="Backup & version history">
          <BackupPanel projectPath={path} />
        </Collapsible>
      </div>
    </div>
  );
}
