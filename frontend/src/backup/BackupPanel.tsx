import { useEffect, useRef, useState } from "react";
import { api } from "../bridge";
import type { GitCommitInfo, GitHubLogin, GitState } from "../bridge/records";
import { blurOnEnter } from "../shared/blur-on-enter";
import { errorMessage } from "../shared/errors";
import { useWhileShown } from "../shared/load";
import { DeviceCodePrompt } from "./DeviceCodePrompt";
import {
  addressChanged,
  bannerFor,
  busyText,
  notBackedUpText,
  shownAddress,
  signedInAs,
  signedInNotice,
  webAddress,
} from "./rules";
import "./backup.css";

const HISTORY_COUNT = 10;

const openPage = (address: string) => void api.OpenURL(address).catch(() => undefined);

/** Version history and GitHub backup of one project; rebuilt each time its section opens. */
export function BackupPanel({ projectPath }: { projectPath: string }) {
  const [status, setStatus] = useState<GitState | null>(null);
  const [history, setHistory] = useState<GitCommitInfo[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [note, setNote] = useState("");
  const [address, setAddress] = useState("");
  // Read by refresh after an await, so kept where the latest value is seen.
  const addressEdited = useRef(false);
  const [formOpen, setFormOpen] = useState(false);
  const [pending, setPending] = useState<GitHubLogin | null>(null);
  const whileShown = useWhileShown();

  async function refresh(state: GitState) {
    setStatus(state);
    if (!addressEdited.current) setAddress(state.remoteUrl);
    if (!state.isRepo) return;
    try {
      setHistory(await whileShown(api.GitLog(projectPath, HISTORY_COUNT)));
    } catch {
      setHistory([]);
    }
  }

  useEffect(() => {
    whileShown(api.GitStatus(projectPath)).then(refresh, (failure: unknown) => setError(errorMessage(failure)));
    // Loaded when shown and again for another project.
  }, [projectPath]);

  function begin() {
    setBusy(true);
    setError("");
    setNotice("");
  }

  /** One operation that answers with a state; `after` runs whether it worked or not. */
  async function run(operation: () => Promise<GitState>, successNotice: string, after?: () => void) {
    begin();
    try {
      await refresh(await whileShown(operation()));
      setNotice(successNotice);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      after?.();
      setBusy(false);
    }
  }

  /** A step that may be followed by a push: the push's failure keeps the first step's state. */
  async function thenPush(state: GitState, pushed: string, failedPrefix: string): Promise<void> {
    if (!state.hasRemote) {
      await refresh(state);
      return;
    }
    try {
      const after = await whileShown(api.GitPush(projectPath));
      await refresh(after);
      setNotice(pushed);
    } catch (failure) {
      await refresh(state);
      setError(failedPrefix + errorMessage(failure));
    }
  }

  async function saveVersion() {
    begin();
    try {
      const state = await whileShown(api.GitCommit(projectPath, note));
      setNote("");
      await thenPush(state, "Version saved and backed up to GitHub.", "Saved on this computer, but couldn’t reach GitHub: ");
      if (!state.hasRemote) setNotice("Version saved on this computer.");
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  }

  async function connect() {
    begin();
    try {
      const state = await whileShown(api.GitSetRemote(projectPath, address));
      addressEdited.current = false;
      await thenPush(state, "Connected and backed up to GitHub.", "Connected, but couldn’t back up: ");
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  }

  async function signIn() {
    setError("");
    setNotice("");
    let login: GitHubLogin;
    try {
      login = await whileShown(api.GitHubStartLogin());
    } catch (failure) {
      setError(errorMessage(failure));
      return;
    }
    setPending(login);
    openPage(login.verificationUri);
    setBusy(true);
    try {
      const account = await whileShown(api.GitHubFinishLogin(login.deviceCode, login.interval));
      await refresh(await whileShown(api.GitStatus(projectPath)));
      setNotice(signedInNotice(account.login));
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setPending(null);
      setBusy(false);
    }
  }

  function typeAddress(text: string) {
    setAddress(text);
    addressEdited.current = true;
  }

  const addressField = (placeholder?: string) => (
    <label className="git-field">
      <span className="git-field-label">Repository web address</span>
      <input
        type="text"
        value={address}
        placeholder={placeholder}
        disabled={busy}
        spellCheck={false}
        onChange={(event) => typeAddress(event.target.value)}
        onKeyDown={blurOnEnter}
      />
    </label>
  );

  const page = status ? webAddress(status.remoteUrl) : "";

  function banner(state: GitState) {
    const shown = bannerFor(state);
    switch (shown.reason) {
      case "ahead":
        return (
          <div className="git-banner warning">
            <span className="git-banner-text">{notBackedUpText(shown.ahead)}</span>
            <button type="button" disabled={busy} onClick={() => void run(() => api.GitPush(projectPath), "Backed up to GitHub.")}>
              Back up now
            </button>
          </div>
        );
      case "dirty":
        return (
          <div className="git-banner info">
            <span className="git-banner-text">You have changes that aren’t saved as a version yet.</span>
          </div>
        );
      case "backed-up":
        return (
          <div className="git-banner ok">
            <span className="git-banner-text">✓ Your book is backed up to GitHub.</span>
            {page && (
              <button type="button" className="link-button" onClick={() => openPage(page)}>
                View on GitHub
              </button>
            )}
          </div>
        );
      case "this-computer-only":
        return (
          <div className="git-banner info">
            <span className="git-banner-text">
              Your version history is saved on <strong>this computer only</strong>. Back up to GitHub below to keep it
              safe online.
            </span>
          </div>
        );
    }
  }

  function connected(state: GitState) {
    return (
      <>
        <h3 className="git-heading">GitHub</h3>
        <p>
          Connected{" "}
          {page ? (
            <button type="button" className="link-button" onClick={() => openPage(page)}>
              {shownAddress(page)}
            </button>
          ) : (
            "to your repository"
          )}
          . Your versions back up here when you save.
        </p>
        <div className="git-actions">
          <button type="button" disabled={busy} onClick={() => void run(() => api.GitPull(projectPath), "Updated from GitHub.")}>
            Get latest from GitHub
          </button>
          <button type="button" className="link-button" onClick={() => setFormOpen((open) => !open)}>
            Change or disconnect
          </button>
        </div>
        {formOpen && (
          <>
            {addressField()}
            <div className="git-actions">
              <button
                type="button"
                disabled={busy || !addressChanged(address, state.remoteUrl)}
                onClick={() =>
                  void run(() => api.GitSetRemote(projectPath, address), "Repository updated.", () => {
                    addressEdited.current = false;
                  })
                }
              >
                Update
              </button>
              <button
                type="button"
                disabled={busy}
                onClick={() =>
                  void run(() => api.GitSetRemote(projectPath, ""), "Disconnected from GitHub.", () => {
                    addressEdited.current = false;
                    setFormOpen(false);
                  })
                }
              >
                Disconnect
              </button>
            </div>
          </>
        )}
      </>
    );
  }

  function notConnected(state: GitState) {
    let body;
    if (pending) {
      body = <DeviceCodePrompt key={pending.deviceCode} login={pending} />;
    } else if (state.signedIn) {
      body = (
        <>
          <p>
            {signedInAs(state.githubUser)}. Create a free, <strong>private</strong> repository (only you can see it) and
            back up your book to it.
          </p>
          <div className="git-actions">
            <button type="button" disabled={busy} onClick={() => void run(() => api.GitCreateRepo(projectPath), "Backed up to GitHub.")}>
              Back up to GitHub
            </button>
            <button type="button" className="link-button" onClick={() => setFormOpen((open) => !open)}>
              I already have a repository
            </button>
          </div>
          {formOpen && (
            <>
              {addressField("https://github.com/you/your-novel.git")}
              <div className="git-actions">
                <button type="button" disabled={busy || address.trim() === ""} onClick={() => void connect()}>
                  Connect &amp; back up
                </button>
              </div>
            </>
          )}
        </>
      );
    } else {
      body = (
        <>
          <p className="git-subtitle">
            Sign in to GitHub to keep your book backed up online. A short code will appear — confirm it in your
            browser, and you’re done. You only do this once on this computer.
          </p>
          <div className="git-actions">
            <button type="button" disabled={busy} onClick={() => void signIn()}>
              Sign in to GitHub
            </button>
          </div>
        </>
      );
    }
    return (
      <>
        <h3 className="git-heading">Back up to GitHub</h3>
        {body}
      </>
    );
  }

  function repository(state: GitState) {
    return (
      <>
        {banner(state)}
        <label className="git-field">
          <span className="git-field-label">What changed? (optional)</span>
          <input
            type="text"
            value={note}
            placeholder="e.g. Finished chapter 3 draft"
            disabled={busy}
            onChange={(event) => setNote(event.target.value)}
            onKeyDown={blurOnEnter}
          />
        </label>
        <div className="git-actions">
          <button type="button" className="primary" disabled={busy || !state.dirty} onClick={() => void saveVersion()}>
            Save a version
          </button>
        </div>
        <p className="git-subtitle">
          {state.hasRemote
            ? "Records a snapshot and backs it up to GitHub in one step."
            : "Records a snapshot you can return to later."}
        </p>
        {state.hasRemote ? connected(state) : notConnected(state)}
        {history.length > 0 && (
          <>
            <h3 className="git-heading">Recent versions</h3>
            <ul className="git-history">
              {history.map((entry) => (
                <li key={entry.hash}>
                  <span className="git-history-date">{entry.date}</span>
                  <span className="git-history-message" title={entry.message}>
                    {entry.message}
                  </span>
                </li>
              ))}
            </ul>
          </>
        )}
      </>
    );
  }

  return (
    <div className="git-panel">
      <p className="git-subtitle">
        Save snapshots of your book as you write — so you can look back at, or return to, any earlier draft — and back
        them up to GitHub so your work is safe and on all your devices.
      </p>
      {status &&
        (status.isRepo ? (
          repository(status)
        ) : (
          <>
            <p className="git-subtitle">
              Turn this on to start keeping a history of your drafts. It just saves snapshots inside your project folder
              — nothing leaves your computer until you choose to back up to GitHub.
            </p>
            <div className="git-actions">
              <button
                type="button"
                className="primary"
                disabled={busy}
                onClick={() => void run(() => api.GitInit(projectPath), "Version history turned on.")}
              >
                Turn on version history
              </button>
            </div>
          </>
        ))}
      {busy ? (
        <p className="git-status">{busyText(pending !== null)}</p>
      ) : (
        notice && <p className="git-status">{notice}</p>
      )}
      {error && (
        <p className="git-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
