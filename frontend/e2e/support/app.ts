// startApp(): a dev server with scripted dialogs in a temporary home, and a
// browser page showing its interface.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { inject, onTestFinished } from "vitest";
import { createDevServerTransport } from "../../src/bridge/transport";
import { bodyField } from "./body-field";
import { devServerPath, distDir, resultsDir } from "./environment";

export interface ShownDialog {
  kind: "folder" | "open" | "save";
  title: string;
  defaultDir: string;
  defaultName: string;
  filters: { name: string; pattern: string }[];
  canCreateFolders: boolean;
}

export interface App {
  page: Page;
  /** "http://127.0.0.1:PORT/" */
  baseUrl: string;
  token: string;
  /** The dev server's HOME; its XDG_CONFIG_HOME is home/.config. */
  home: string;
  /** Errors thrown in the page and not caught there. */
  pageErrors: Error[];
  /** Answers for the next dialogs, in order; "" cancels. */
  queueDialogAnswers(answers: string[]): Promise<void>;
  dialogs(): Promise<ShownDialog[]>;
  openedUrls(): Promise<string[]>;
  /** A backend call from the test itself, rejecting with the backend's message. */
  call(operation: string, ...args: unknown[]): Promise<unknown>;
  /** Saves a picture of the page as test-results/NAME.png and gives its path. */
  screenshot(name: string): Promise<string>;
  /**
   * Ends the page, the dev server and its home. An app started inside a test
   * closes by itself when the test ends (with a picture of the page first
   * when the test failed); one started in a hook must be closed there.
   */
  close(): Promise<void>;
}

export interface StartOptions {
  /** More dev server options, e.g. ["--github-api", url]. */
  serverArgs?: string[];
  /** More environment for the dev server, e.g. the OAuth client identifier. */
  env?: Record<string, string>;
  /** Laid out in the home folder before the server starts. */
  prepareHome?(home: string): void | Promise<void>;
  /** Whether to open the page (default true). */
  openPage?: boolean;
}

interface DevServer {
  process: ChildProcess;
  baseUrl: string;
  token: string;
}

function startDevServer(home: string, extraArgs: string[], extraEnv: Record<string, string>): Promise<DevServer> {
  const child = spawn(
    devServerPath,
    ["--static", distDir, "--scripted-dialogs", "--port", "0", ...extraArgs],
    {
      env: { ...process.env, ...extraEnv, HOME: home, XDG_CONFIG_HOME: join(home, ".config") },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let errors = "";
  child.stderr?.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => fail("it did not say where it listens within 20 s"), 20_000);
    function fail(why: string) {
      clearTimeout(timer);
      child.kill();
      reject(new Error(`the dev server did not start: ${why}\n${errors}`));
    }
    child.once("error", (err) => fail(err.message));
    child.once("exit", (code) => fail(`it ended with status ${code}`));
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const match = /^listening (http:\/\/127\.0\.0\.1:\d+\/)#token=(\S+)$/.exec(line);
      if (!match) return;
      clearTimeout(timer);
      child.removeAllListeners("exit");
      resolve({ process: child, baseUrl: match[1]!, token: match[2]! });
    });
  });
}

function stopDevServer(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once("exit", () => resolve());
    child.kill("SIGTERM");
  });
}

let browser: Promise<Browser> | undefined;

function sharedBrowser(): Promise<Browser> {
  browser ??= chromium.connect(inject("browserEndpoint"));
  return browser;
}

export async function startApp(options: StartOptions = {}): Promise<App> {
  const home = await mkdtemp(join(tmpdir(), "oakscribe-e2e-"));
  await options.prepareHome?.(home);
  const server = await startDevServer(home, options.serverArgs ?? [], options.env ?? {});
  let context: BrowserContext | undefined;
  try {
    context = await (await sharedBrowser()).newContext();
    const page = await context.newPage();
    const pageErrors: Error[] = [];
    page.on("pageerror", (err) => pageErrors.push(err));
    if (options.openPage !== false) await page.goto(`${server.baseUrl}#token=${server.token}`);
    return makeApp(home, server, context, page, pageErrors);
  } catch (err) {
    await context?.close();
    await stopDevServer(server.process);
    await rm(home, { recursive: true, force: true });
    throw err;
  }
}

function makeApp(
  home: string,
  server: DevServer,
  context: BrowserContext,
  page: Page,
  pageErrors: Error[],
): App {
  const { baseUrl, token } = server;
  const send = createDevServerTransport(
    (input, init) => fetch(new URL(input, baseUrl), init),
    token,
  );
  async function testEndpoint<T>(path: string, init: RequestInit = {}): Promise<T> {
    const response = await fetch(new URL(path, baseUrl), {
      ...init,
      headers: { "X-Oakscribe-Token": token, "Content-Type": "application/json" },
    });
    if (!response.ok) throw new Error(`${path} answered ${response.status}`);
    return (await response.json()) as T;
  }
  async function screenshot(name: string): Promise<string> {
    mkdirSync(resultsDir, { recursive: true });
    const path = join(resultsDir, `${name.replace(/[^\w.-]+/g, "_")}.png`);
    await page.screenshot({ path, fullPage: true });
    return path;
  }
  let closing: Promise<void> | undefined;
  const close = () =>
    (closing ??= (async () => {
      await context.close();
      await stopDevServer(server.process);
      await rm(home, { recursive: true, force: true });
    })());
  try {
    // Started inside a test: closes itself when the test ends, after a
    // picture of the page when the test failed.
    onTestFinished(async ({ task }) => {
      if (task.result?.state === "fail" && !closing) {
        await screenshot(`failed-${task.name}`).catch(() => undefined);
      }
      await close();
    });
  } catch {
    // Started in a hook: whoever started it closes it.
  }
  return {
    page,
    baseUrl,
    token,
    home,
    pageErrors,
    async queueDialogAnswers(answers) {
      await testEndpoint("/api/test/dialog-answers", {
        method: "POST",
        body: JSON.stringify(answers),
      });
    },
    dialogs: () => testEndpoint<ShownDialog[]>("/api/test/dialogs"),
    openedUrls: () => testEndpoint<string[]>("/api/test/opened-urls"),
    call: (operation, ...args) => send(operation, args),
    screenshot,
    close,
  };
}

/**
 * Creates a book through the start screen as a writer would, in the folder
 * HOME/Books, and gives the book's folder once its first chapter is open.
 */
export async function createBook(app: App, name: string): Promise<string> {
  const books = join(app.home, "Books");
  mkdirSync(books, { recursive: true });
  await app.queueDialogAnswers([books]);
  const { page } = app;
  await page.getByRole("button", { name: "New Project" }).click();
  await page.getByPlaceholder("Project name, e.g. My Novel").fill(name);
  await page.getByRole("button", { name: "Create", exact: true }).click();
  await bodyField(page).waitFor();
  return join(books, name.toLowerCase().replace(/[^a-z0-9]+/g, "-"));
}

export interface HeldCall {
  /** Resolves once the page has made the call. */
  reached: Promise<void>;
  /** Lets the call through to the backend. */
  release(): void;
  /** Answers the call with a backend failure carrying `message`, without running it. */
  fail(message: string): void;
}

/**
 * Holds the page's next call of `operation` on its way to the backend, so a
 * test can act while it is in flight (a slow disk, a slow load).
 */
export async function holdNextCall(page: Page, operation: string): Promise<HeldCall> {
  let arrived!: () => void;
  const reached = new Promise<void>((resolve) => (arrived = resolve));
  let decide!: (failure: string | null) => void;
  const decided = new Promise<string | null>((resolve) => (decide = resolve));
  await page.route(
    `**/api/call/${operation}`,
    async (route) => {
      arrived();
      const failure = await decided;
      if (failure === null) await route.continue();
      else await route.fulfill({ status: 422, contentType: "application/json", body: JSON.stringify({ error: failure }) });
    },
    { times: 1 },
  );
  return { reached, release: () => decide(null), fail: (message) => decide(message) };
}
