import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { api } from "../bridge";
import type { GitHubAccount, GitHubLogin, GitHubRepo, Project } from "../bridge/records";
import { DeviceCodePrompt } from "../backup/DeviceCodePrompt";
import { signedInAs } from "../backup/rules";
import { errorMessage } from "../shared/errors";
import type { AttemptCounter } from "./attempts";

export interface GitHubStartModeProps {
  attempts: AttemptCounter;
  busy: boolean;
  setBusy: (busy: boolean) => void;
  setError: (error: string) => void;
  setSignInPending: (pending: boolean) => void;
  onOpen: (project: Project) => void;
  onCancel: () => void;
}

type StillCurrent = () => boolean;

// The start screen's "github" mode: sign in, pick one of the account's
// repositories or type an address, and download the book. Entering the mode
// (mounting this) is a new attempt; every step notes the attempt it began in
// and drops its answers, errors and end of busy once the counter moved on.
export function GitHubStartMode(props: GitHubStartModeProps) {
  const { attempts, busy, setBusy, setError, setSignInPending, onOpen, onCancel } = props;
  const [account, setAccount] = useState<GitHubAccount | null>(null);
  const [pending, setPending] = useState<GitHubLogin | null>(null);
  const [repos, setRepos] = useState<GitHubRepo[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [addressShown, setAddressShown] = useState(false);
  const [address, setAddress] = useState("");

  const stepOf = (attempt: number): StillCurrent => () => attempts.isCurrent(attempt);

  // After a failed listing or download: an expired sign-in (which the
  // backend erased) shows as signed out. Its own failure changes nothing.
  async function refreshAccount(current: StillCurrent) {
    try {
      const status = await api.GitHubStatus();
      if (current()) setAccount(status);
    } catch {
      // The account stays as it was shown.
    }
  }

  async function listRepos(current: StillCurrent) {
    try {
      const listed = await api.GitHubListRepos();
      if (current()) setRepos(listed);
    } catch (failure) {
      if (!current()) return;
      setRepos([]);
      setError(errorMessage(failure));
      await refreshAccount(current);
    }
  }

  useEffect(() => {
    const current = stepOf(attempts.now());
    setBusy(true);
    void (async () => {
      try {
        const status = await api.GitHubStatus();
        if (!current()) return;
        setAccount(status);
        if (status.signedIn) await listRepos(current);
      } catch (failure) {
        if (current()) setError(errorMessage(failure));
      } finally {
        if (current()) setBusy(false);
      }
    })();
  }, [attempts]);

  function showPending(login: GitHubLogin | null) {
    setPending(login);
    setSignInPending(login !== null);
  }

  async function signIn() {
    setError("");
    const current = stepOf(attempts.start());
    setBusy(true);
    let login: GitHubLogin;
    try {
      login = await api.GitHubStartLogin();
    } catch (failure) {
      if (current()) {
        setError(errorMessage(failure));
        setBusy(false);
      }
      return;
    }
    if (!current()) return;
    showPending(login);
    void api.OpenURL(login.verificationUri).catch(() => undefined);
    try {
      const signedIn = await api.GitHubFinishLogin(login.deviceCode, login.interval);
      if (!current()) return;
      setAccount(signedIn);
      showPending(null);
      await listRepos(current);
    } catch (failure) {
      if (current()) setError(errorMessage(failure));
    } finally {
      if (current()) {
        showPending(null);
        setBusy(false);
      }
    }
  }

  async function download(typed: string) {
    if (typed.trim() === "") return;
    const current = stepOf(attempts.now());
    setError("");
    setBusy(true);
    try {
      const project = await api.GitClone(typed);
      if (current() && project) onOpen(project);
    } catch (failure) {
      if (current()) {
        setError(errorMessage(failure));
        await refreshAccount(current);
      }
    } finally {
      if (current()) setBusy(false);
    }
  }

  function openSelected() {
    const repo = repos.find(({ fullName }) => fullName === selected);
    if (repo) void download(repo.cloneUrl);
  }

  function submitAddress(event: FormEvent) {
    event.preventDefault();
    if (!busy) void download(address);
  }

  const actions = (primary: ReactNode) => (
    <div className="start-actions">
      {primary}
      <button type="button" disabled={busy} onClick={onCancel}>
        Cancel
      </button>
    </div>
  );

  let content;
  if (pending) {
    content = <DeviceCodePrompt key={pending.deviceCode} login={pending} />;
  } else if (addressShown) {
    content = (
      <form className="start-address" onSubmit={submitAddress}>
        <input
          type="text"
          value={address}
          placeholder="https://github.com/you/my-novel.git"
          aria-label="Repository address"
          autoFocus
          spellCheck={false}
          disabled={busy}
          onChange={(event) => setAddress(event.target.value)}
        />
        <div className="start-actions">
          <button type="submit" className="primary" disabled={busy || address.trim() === ""}>
            Open
          </button>
          <button type="button" disabled={busy} onClick={() => setAddressShown(false)}>
            Back
          </button>
        </div>
      </form>
    );
  } else if (account?.signedIn) {
    content = (
      <>
        <p className="start-note">{signedInAs(account.login)}. Choose a book to copy onto this computer.</p>
        {repos.length > 0 && (
          <div className="start-repos" role="listbox" aria-label="Repositories">
            {repos.map((repo) => (
              <button
                key={repo.fullName}
                type="button"
                role="option"
                aria-selected={repo.fullName === selected}
                className={`start-repo${repo.fullName === selected ? " selected" : ""}`}
                disabled={busy}
                onClick={() => setSelected(repo.fullName)}
                onDoubleClick={() => void download(repo.cloneUrl)}
              >
                <span>{repo.name}</span>
                <span className="start-repo-tag">{repo.private ? "private" : "public"}</span>
              </button>
            ))}
          </div>
        )}
        {repos.length === 0 && !busy && (
          <p className="start-note">
            No repositories on this account yet. Back up a book from Project Settings first, and it will appear here.
          </p>
        )}
        {actions(
          <button type="button" className="primary" disabled={busy || selected === null} onClick={openSelected}>
            Open
          </button>,
        )}
      </>
    );
  } else {
    content = (
      <>
        <p className="start-note">
          Sign in to GitHub to open a book you’ve backed up. A short code will appear — confirm it in your browser, and
          you’re done. You only do this once on this computer.
        </p>
        {actions(
          <button type="button" className="primary" disabled={busy} onClick={() => void signIn()}>
            Sign in to GitHub
          </button>,
        )}
      </>
    );
  }

  return (
    <div className="start-github">
      {content}
      {!pending && !addressShown && (
        <button type="button" className="link-button" disabled={busy} onClick={() => setAddressShown(true)}>
          Use a repository address instead
        </button>
      )}
    </div>
  );
}
