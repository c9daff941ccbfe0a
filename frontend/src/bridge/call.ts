// The one way the interface reaches the backend. The transport is chosen on
// the first call: the desktop program's message handler when the page runs
// in its window, the dev server otherwise.
import {
  createDesktopTransport,
  createDevServerTransport,
  desktopHandler,
  tokenFromHash,
  type DesktopHost,
  type Transport,
  type Watch,
} from "./transport";
import type { Project } from "./records";

let transport: Transport | undefined;
let devServerToken: string | undefined;
let launchAsked = false;
let flushPending: () => Promise<void> = () => Promise.resolve();

function host(): DesktopHost {
  return globalThis as DesktopHost;
}

export function inDesktop(): boolean {
  return desktopHandler(host()) !== undefined;
}

// The token is read once: the page may use the fragment for itself later.
function pageToken(): string {
  devServerToken ??= tokenFromHash(globalThis.location?.hash ?? "");
  return devServerToken;
}

function currentTransport(): Transport {
  if (transport) return transport;
  const handler = desktopHandler(host());
  transport = handler
    ? createDesktopTransport(host(), handler, () => flushPending())
    : createDevServerTransport((input, init) => fetch(input, init), pageToken());
  return transport;
}

/**
 * Fetches an address the backend serves beside its operations (a map image):
 * the dev server wants the page's token with it, the desktop window's scheme
 * needs none.
 */
export function fetchFromBackend(address: string): Promise<Response> {
  return fetch(address, inDesktop() ? {} : { headers: { "X-Oakscribe-Token": pageToken() } });
}

/**
 * Names what the desktop program waits on before it quits, and sets up the
 * desktop bridge at once so that it can ask even before the first call.
 */
export function flushBeforeQuit(flush: () => Promise<void>): void {
  flushPending = flush;
  if (inDesktop()) currentTransport();
}

function send(operation: string, args: unknown[], watch?: Watch): Promise<unknown> {
  try {
    return currentTransport()(operation, args, watch);
  } catch (err) {
    return Promise.reject(err instanceof Error ? err : new Error(String(err)));
  }
}

/** Calls a backend operation; rejects with an Error carrying the backend's message. */
export function call(operation: string, ...args: unknown[]): Promise<unknown> {
  return send(operation, args);
}

/**
 * Calls a long backend operation, hearing its progress and able to stop it
 * (see Watch); settles as call does.
 */
export function callWatched(operation: string, args: unknown[], watch: Watch): Promise<unknown> {
  return send(operation, args, watch);
}

/** Puts a text on the system clipboard; false when that did not work. */
export async function setClipboard(text: string): Promise<boolean> {
  try {
    if (inDesktop()) return (await call("shell.setClipboard", text)) === true;
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * The book named on the desktop program's command line, opened as the open
 * dialog opens one: asked once per page, and only in the desktop window
 * (otherwise null, with nothing to wait for).
 */
export function takeLaunchProject(): Promise<Project | null> | null {
  if (launchAsked || !inDesktop()) return null;
  launchAsked = true;
  return call("shell.launchProject") as Promise<Project | null>;
}

/** Forgets the chosen transport and the launch question; for tests that swap the page's globals. */
export function resetTransport(): void {
  transport = undefined;
  devServerToken = undefined;
  launchAsked = false;
}
