import { useEffect, useId, useMemo, useRef, useState } from "react";
import { api, type Progress } from "../../../bridge";
import type { CompileContact, CompileSettings, CompileSetup } from "../../../bridge/records";
import { saveStatusText, useAutosave } from "../../../shared/autosave";
import { blurOnEnter } from "../../../shared/blur-on-enter";
import { errorMessage } from "../../../shared/errors";
import { useLoad, useWhileShown } from "../../../shared/load";
import {
  addressLines,
  addressText,
  endOfAnswer,
  endOfFailure,
  endText,
  formatChoices,
  hasProblems,
  presetChoices,
  problemsOf,
  progressText,
  shownDefaults,
  type Choice,
  type CompileEnd,
} from "./rules";
import "./compile.css";

interface Book {
  path: string;
  title: string;
  author: string;
}

/** Project Settings → Compile: loads the settings, then shows them. */
export function CompilePanel(book: Book) {
  const setup = useLoad(() => api.ReadCompileSettings(book.path), [book.path]);
  if (setup.error) {
    return (
      <p className="message" role="alert">
        {setup.error}
      </p>
    );
  }
  if (!setup.data) return <p className="settings-hint">Loading…</p>;
  return <CompileForm key={book.path} book={book} setup={setup.data} />;
}

interface Draft {
  settings: CompileSettings;
  contact: CompileContact;
}

type TextSetting = "sceneBreak" | "font" | "surname" | "shortTitle" | "language";
type TextContact = "realName" | "email" | "phone";

function CompileForm({ book, setup }: { book: Book; setup: CompileSetup }) {
  // Taken once; afterwards only the writer's edits change it.
  const [draft, setDraft] = useState<Draft>({ settings: setup.settings, contact: setup.contact });
  const latest = useRef(draft);
  // The address as typed: a line just begun is blank, which the stored lines leave out.
  const [addressTyped, setAddressTyped] = useState(() => addressText(setup.contact.addressLines));
  const [backendDefaults, setBackendDefaults] = useState(setup.defaults);
  const [compiling, setCompiling] = useState(false);
  const [progress, setProgress] = useState<Progress | null>(null);
  const [end, setEnd] = useState<CompileEnd | null>(null);
  const stopper = useRef<AbortController | null>(null);
  const whileShown = useWhileShown();

  const autosave = useAutosave(async () => {
    const { settings, contact } = latest.current;
    const saved = await api.WriteCompileSettings(book.path, settings, contact);
    setBackendDefaults(saved.defaults);
  });

  // A compile nobody can see any more is stopped rather than left to write.
  useEffect(() => () => stopper.current?.abort(), []);

  function edit(change: (held: Draft) => Draft) {
    const next = change(latest.current);
    latest.current = next;
    setDraft(next);
    autosave.changed();
  }
  const setSetting = <K extends keyof CompileSettings>(key: K, value: CompileSettings[K]) =>
    edit((held) => ({ ...held, settings: { ...held.settings, [key]: value } }));
  const setContact = <K extends keyof CompileContact>(key: K, value: CompileContact[K]) =>
    edit((held) => ({ ...held, contact: { ...held.contact, [key]: value } }));

  const { settings, contact } = draft;
  const defaults = shownDefaults(backendDefaults, book, settings.preset);
  const problems = useMemo(() => problemsOf(settings, contact), [settings, contact]);

  async function compile() {
    const stop = new AbortController();
    stopper.current = stop;
    setCompiling(true);
    setProgress(null);
    setEnd(null);
    try {
      await autosave.flush();
      const outcome = await whileShown(
        api.Compile(book.path, latest.current.settings, { onProgress: setProgress, signal: stop.signal }),
      );
      setEnd(endOfAnswer(outcome));
    } catch (failure) {
      setEnd(endOfFailure(errorMessage(failure)));
    } finally {
      stopper.current = null;
      setCompiling(false);
    }
  }

  const select = (key: "format" | "preset", label: string, choices: readonly Choice[]) => (
    <label className="settings-field">
      <span className="settings-label">{label}</span>
      <select value={settings[key]} onChange={(event) => setSetting(key, event.target.value)}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );

  const settingField = (key: TextSetting, label: string, placeholder = "") => (
    <InputRow
      label={label}
      value={settings[key]}
      placeholder={placeholder}
      problem={key === "sceneBreak" || key === "language" ? problems[key] : undefined}
      onChange={(value) => setSetting(key, value)}
    />
  );
  const contactField = (key: TextContact, label: string, type = "text") => (
    <InputRow
      label={label}
      value={contact[key]}
      type={type}
      problem={key === "email" ? problems.email : undefined}
      onChange={(value) => setContact(key, value)}
    />
  );

  const said = end ? endText(end) : null;
  return (
    <div className="compile-panel">
      <p className="settings-hint">
        Turn the book into a file to send or publish. Stored in compile.json, so it travels with the book.
      </p>
      <div className="compile-row">
        {select("format", "Format", formatChoices)}
        {select("preset", "Preset", presetChoices)}
      </div>
      <label className="settings-check">
        <input
          type="checkbox"
          checked={settings.titlePage}
          onChange={(event) => setSetting("titlePage", event.target.checked)}
        />
        Title page
      </label>
      <div className="compile-row">
        {settingField("sceneBreak", "Scene-break mark", defaults.sceneBreak)}
        {settingField("font", "Font", defaults.font || "The preset’s font")}
      </div>
      <div className="compile-row">
        {settingField("surname", "Running header: surname", defaults.surname)}
        {settingField("shortTitle", "Running header: short title", defaults.shortTitle)}
      </div>
      {settingField("language", "Language", defaults.language)}

      <fieldset className="compile-contact">
        <legend className="settings-label">Contact block (manuscript title page)</legend>
        <p className="settings-hint">Kept on this computer only: it is not stored in the book or backed up with it.</p>
        {contactField("realName", "Real name")}
        <label className="settings-field">
          <span className="settings-label">Address</span>
          <textarea
            className="compile-address"
            rows={3}
            value={addressTyped}
            onChange={(event) => {
              setAddressTyped(event.target.value);
              setContact("addressLines", addressLines(event.target.value));
            }}
          />
        </label>
        {contactField("email", "E-mail", "email")}
        {contactField("phone", "Phone", "tel")}
      </fieldset>

      <p className={`settings-save save-${autosave.status}`} role="status">
        {saveStatusText(autosave)}
      </p>

      <div className="settings-buttons">
        <button type="button" disabled={compiling || hasProblems(problems)} onClick={() => void compile()}>
          Compile…
        </button>
        {compiling && (
          <button type="button" onClick={() => stopper.current?.abort()}>
            Cancel
          </button>
        )}
      </div>
      {compiling && (
        <div className="compile-progress" role="status">
          <span>{progressText(progress)}</span>
          {progress && progress.total > 0 && (
            <progress
              className="settings-progress"
              aria-label="Chapters compiled"
              value={progress.done}
              max={progress.total}
            />
          )}
        </div>
      )}
      {said && said.text && (
        <p className={said.alert ? "message" : "settings-export-message"} role={said.alert ? "alert" : "status"}>
          {said.text}
        </p>
      )}
      {said && said.note && <p className="settings-hint compile-note">{said.note}</p>}
    </div>
  );
}

interface InputRowProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Shown under the field, which is then marked invalid. */
  problem?: string | undefined;
  type?: string;
}

function InputRow({ label, value, onChange, placeholder = "", problem, type = "text" }: InputRowProps) {
  const problemId = useId();
  return (
    <label className="settings-field">
      <span className="settings-label">{label}</span>
      <input
        type={type}
        value={value}
        placeholder={placeholder}
        aria-invalid={problem !== undefined}
        aria-describedby={problem === undefined ? undefined : problemId}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={blurOnEnter}
      />
      {problem !== undefined && (
        <span id={problemId} className="compile-problem">
          {problem}
        </span>
      )}
    </label>
  );
}
