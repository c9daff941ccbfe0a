import { useState } from "react";
import { api, setClipboard } from "../bridge";
import type { GitHubLogin } from "../bridge/records";
import { useWhileShown } from "../shared/load";
import "./backup.css";

/** The code to confirm on GitHub while a sign-in waits. Build it anew (a key) for another login. */
export function DeviceCodePrompt({ login }: { login: GitHubLogin }) {
  const [copied, setCopied] = useState(false);
  const whileShown = useWhileShown();

  async function copy() {
    // "Copied" only once the clipboard said it took the code.
    if (await whileShown(setClipboard(login.userCode))) setCopied(true);
  }

  return (
    <div className="git-banner info git-code-prompt">
      <p>In your browser, enter this code to finish signing in:</p>
      <div className="git-code-row">
        <strong className="git-code">{login.userCode}</strong>
        <button type="button" onClick={() => void copy()}>
          {copied ? "Copied" : "Copy"}
        </button>
      </div>
      <button
        type="button"
        className="link-button"
        onClick={() => void api.OpenURL(login.verificationUri).catch(() => undefined)}
      >
        Open GitHub again
      </button>
    </div>
  );
}
