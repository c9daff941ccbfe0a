import { useEffect, useState } from "react";
import { api } from "../bridge";
import type { GitHubAccount, GitHubRepo, Project } from "../bridge/records";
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

// The start screen's "github" mode. Entering it (mounting this) is a new
// attempt: the account is asked for, and a signed-in account's repositories
// are listed. Signing in and downloading come with the backup panel.
export function GitHubStartMode({ attempts, busy, setBusy, setError, onCancel }: GitHubStartModeProps) {
  const [account, setAccount] = useState<GitHubAccount | null>(null);
  const [repos, setRepos] = useState<GitHubRepo[]>([]);

  useEffect(() => {
    const attempt = attempts.now();
    const current = () => attempts.isCurrent(attempt);
    setBusy(true);
    void (async () => {
      try {
        const status = await api.GitHubStatus();
        if (!current()) return;
        setAccount(status);
        if (status.signedIn) {
          const listed = await api.GitHubListRepos();
          if (current()) setRepos(listed);
        }
      } catch (failure) {
        if (current()) setError(errorMessage(failure));
      } finally {
        if (current()) setBusy(false);
      }
    })();
  }, [attempts, setBusy, setError]);

  return (
    <div className="start-github">
      {account && (
        <p className="start-note">
          {account.signedIn
            ? `Signed in to GitHub as ${account.login} · ${repos.length} repositories`
            : "Not signed in to GitHub."}
        </p>
      )}
      <div className="start-actions">
        <button type="button" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
