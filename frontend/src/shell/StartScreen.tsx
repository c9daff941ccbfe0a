import { useEffect, useRef, useState, type FormEvent } from "react";
import { api, takeLaunchProject } from "../bridge";
import type { Project } from "../bridge/records";
import { errorMessage } from "../shared/errors";
import { useWhileShown } from "../shared/load";
import { AttemptCounter } from "./attempts";
import { GitHubStartMode } from "./GitHubStartMode";

export type StartMode = "start" | "naming" | "github";

interface StartScreenProps {
  onOpen: (project: Project) => void;
}

export function StartScreen({ onOpen }: StartScreenProps) {
  const [mode, setMode] = useState<StartMode>("start");
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [signInPending, setSignInPending] = useState(false);
  const attempts = useRef(new AttemptCounter());
  const whileShown = useWhileShown();

  // Create and open: one backend call, a project opens it, null was a
  // cancelled folder chooser and is no error.
  async function runOpening(call: () => Promise<Project | null>) {
    setError("");
    setBusy(true);
    try {
      const project = await whileShown(call());
      if (project) onOpen(project);
    } catch (failure) {
      setError(errorMessage(failure));
    }
    setBusy(false);
  }

  // A book named on the desktop program's command line opens at once; when
  // it cannot, the start screen says why.
  useEffect(() => {
    const launch = takeLaunchProject();
    if (launch) void runOpening(() => launch);
  }, []);

  function create(event: FormEvent) {
    event.preventDefault();
    if (busy || name.trim() === "") return;
    void runOpening(() => api.CreateProject(name));
  }

  function openFromGitHub() {
    setError("");
    attempts.current.start();
    setMode("github");
  }

  function cancelGitHub() {
    attempts.current.start();
    setMode("start");
    setSignInPending(false);
    setBusy(false);
    setError("");
  }

  return (
    <main className="start-screen">
      <div className="start-column">
        <h1 className="start-title">Oakscribe</h1>
        <p className="start-tagline">Write, outline, and build your story world.</p>

        {mode === "start" && (
          <div className="start-actions">
            <button type="button" className="primary" disabled={busy} onClick={() => setMode("naming")}>
              New Project
            </button>
            <button type="button" disabled={busy} onClick={() => void runOpening(() => api.OpenProject())}>
              Open Project
            </button>
            <button type="button" disabled={busy} onClick={openFromGitHub}>
              Open from GitHub
            </button>
          </div>
        )}

        {mode === "naming" && (
          <form className="start-naming" onSubmit={create}>
            <input
              type="text"
              value={name}
              placeholder="Project name, e.g. My Novel"
              aria-label="Project name"
              autoFocus
              spellCheck={false}
              onChange={(event) => setName(event.target.value)}
            />
            <div className="start-actions">
              <button type="submit" className="primary" disabled={busy || name.trim() === ""}>
                Create
              </button>
              <button type="button" disabled={busy} onClick={() => setMode("start")}>
                Cancel
              </button>
            </div>
          </form>
        )}

        {mode === "github" && (
          <GitHubStartMode
            attempts={attempts.current}
            busy={busy}
            setBusy={setBusy}
            setError={setError}
            setSignInPending={setSignInPending}
            onOpen={onOpen}
            onCancel={cancelGitHub}
          />
        )}

        {busy && (
          <p className="start-busy">{signInPending ? "Waiting for you to confirm on GitHub…" : "Working…"}</p>
        )}
        {error && (
          <p className="start-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </main>
  );
}
