// What the backup panel and the start screen's GitHub mode show, apart from
// the components: the page address of a remote, the banner a state calls
// for, and the sentences that change with a count or a login.

import type { GitState } from "../bridge/records";

/**
 * The page address of a repository for links: the short SSH form becomes
 * https, a trailing ".git" goes; anything not on http(s) has none ("").
 */
export function webAddress(remote: string): string {
  let address = remote.trim();
  if (address.endsWith(".git")) address = address.slice(0, -4);
  if (address.startsWith("git@")) {
    const colon = address.indexOf(":");
    const path = colon < 0 ? "" : address.slice(colon + 1);
    if (colon > 4 && path !== "") address = `https://${address.slice(4, colon)}/${path}`;
  }
  return address.startsWith("http") ? address : "";
}

/** A page address as shown in the text: without its scheme. */
export function shownAddress(page: string): string {
  return page.replace(/^https?:\/\//, "");
}

export type Banner =
  | { kind: "warning"; reason: "ahead"; ahead: number }
  | { kind: "info"; reason: "dirty" }
  | { kind: "ok"; reason: "backed-up" }
  | { kind: "info"; reason: "this-computer-only" };

/** The one banner over a repository's panel, first match. */
export function bannerFor(state: GitState): Banner {
  if (state.hasRemote && state.ahead > 0) return { kind: "warning", reason: "ahead", ahead: state.ahead };
  if (state.hasRemote && state.dirty) return { kind: "info", reason: "dirty" };
  if (state.hasRemote) return { kind: "ok", reason: "backed-up" };
  return { kind: "info", reason: "this-computer-only" };
}

/** "1 saved version …" / "3 saved versions …" */
export function notBackedUpText(ahead: number): string {
  return `${ahead} saved version${ahead === 1 ? "" : "s"} not backed up to GitHub yet.`;
}

/** "Signed in", and " as " with the login when there is one. */
export function signedInAs(login: string): string {
  return login === "" ? "Signed in" : `Signed in as ${login}`;
}

/** The notice after a sign-in from the panel. */
export function signedInNotice(login: string): string {
  return login === "" ? "Signed in to GitHub." : `Signed in to GitHub as ${login}.`;
}

/** The busy line of the panel and of the start screen. */
export function busyText(signInPending: boolean): string {
  return signInPending ? "Waiting for you to confirm on GitHub…" : "Working…";
}

/** "Update" changes something only when the trimmed field differs from the remote. */
export function addressChanged(typed: string, remoteUrl: string): boolean {
  return typed.trim() !== remoteUrl;
}
