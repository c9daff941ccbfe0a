// A stand-in for GitHub on 127.0.0.1: the device sign-in, the user and
// repository API, and Git over HTTP for the repositories it holds (bare
// repositories served by `git http-backend`), so that sign-in, backup,
// download and listing run end to end without leaving the machine.
// Give its url as both --github-web and --github-api: the backend then hands
// the stored token to its Git addresses as it would to GitHub's.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach } from "vitest";
import { startApp, type App } from "./app";

export const FAKE_CLIENT_ID = "Iv1.fakeclient000000";
export const FAKE_USER_CODE = "WDJB-MJHT";

export interface FakeGitHubOptions {
  login?: string;
  /** Polls answered "authorization_pending" before the sign-in is confirmed. */
  pendingPolls?: number;
}

export interface RecordedRequest {
  method: string;
  path: string;
  body: string;
}

export interface FakeGitHub {
  /** "http://127.0.0.1:PORT" */
  url: string;
  login: string;
  /** The dev server options that point the backend here. */
  serverArgs: string[];
  /** The environment the dev server needs (the OAuth client identifier). */
  env: Record<string, string>;
  requests: RecordedRequest[];
  /** Confirms every sign-in waiting now or later at its next poll. */
  confirmSignIns(): void;
  /** Holds sign-ins at "authorization_pending" until confirmSignIns. */
  holdSignIns(): void;
  /** Every token given so far stops working (API 401, Git 401). */
  expireTokens(): void;
  /** A new empty bare repository of the signed-in account; its folder. */
  createRepo(name: string): Promise<string>;
  /** The bare repository's folder. */
  repoDir(name: string): string;
  cloneUrl(name: string): string;
  /** Runs git with an isolated home; resolves with its output. */
  git(args: string[], cwd?: string): Promise<string>;
  close(): Promise<void>;
}

interface Repo {
  name: string;
  updatedAt: string;
}

function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => resolve(Buffer.concat(chunks)));
    request.on("error", reject);
  });
}

function sendJson(response: ServerResponse, status: number, body: unknown): void {
  response.writeHead(status, { "Content-Type": "application/json; charset=utf-8" });
  response.end(JSON.stringify(body));
}

interface Ran {
  status: number | null;
  out: Buffer;
  err: string;
}

function run(command: string, args: string[], options: { cwd: string; env: NodeJS.ProcessEnv; input?: Buffer }): Promise<Ran> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { cwd: options.cwd, env: options.env, stdio: ["pipe", "pipe", "pipe"] });
    const out: Buffer[] = [];
    let err = "";
    child.stdout.on("data", (chunk: Buffer) => out.push(chunk));
    child.stderr.on("data", (chunk: Buffer) => (err += chunk.toString()));
    child.once("error", reject);
    child.once("close", (status) => resolve({ status, out: Buffer.concat(out), err }));
    // A program that answers without reading all of its input closes the pipe early.
    child.stdin.on("error", () => undefined);
    child.stdin.end(options.input ?? Buffer.alloc(0));
  });
}

export async function startFakeGitHub(options: FakeGitHubOptions = {}): Promise<FakeGitHub> {
  const login = options.login ?? "writer";
  const pendingPolls = options.pendingPolls ?? 2;
  const root = await mkdtemp(join(tmpdir(), "oakscribe-fake-github-"));
  const repos = join(root, "repos");
  const home = join(root, "home");
  await mkdir(join(repos, login), { recursive: true });
  await mkdir(home);
  const gitEnv: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    GIT_CONFIG_NOSYSTEM: "1",
    GIT_AUTHOR_NAME: "Fake",
    GIT_AUTHOR_EMAIL: "fake@example.invalid",
    GIT_COMMITTER_NAME: "Fake",
    GIT_COMMITTER_EMAIL: "fake@example.invalid",
  };

  const requests: RecordedRequest[] = [];
  const polls = new Map<string, number>();
  let held = false;
  let confirmed = false;
  let devices = 0;
  let tokens = new Set<string>();
  let issued = 0;
  const listed: Repo[] = [];
  let url = "";

  const repoDir = (name: string) => join(repos, login, `${name}.git`);
  const cloneUrl = (name: string) => `${url}/${login}/${name}.git`;
  const repoRecord = ({ name, updatedAt }: Repo) => ({
    name,
    full_name: `${login}/${name}`,
    private: true,
    clone_url: cloneUrl(name),
    updated_at: updatedAt,
  });

  async function git(args: string[], cwd = root): Promise<string> {
    const ran = await run("git", args, { cwd, env: gitEnv });
    if (ran.status !== 0) throw new Error(`git ${args.join(" ")} failed: ${ran.err}`);
    return ran.out.toString();
  }

  async function createRepo(name: string): Promise<string> {
    const dir = repoDir(name);
    await git(["init", "--quiet", "--bare", "--initial-branch=main", dir]);
    listed.unshift({ name, updatedAt: new Date().toISOString().replace(/\.\d+Z$/, "Z") });
    return dir;
  }

  function tokenOf(request: IncomingMessage): string {
    const header = request.headers.authorization ?? "";
    return header.startsWith("token ") ? header.slice(6) : "";
  }

  function basicAuthOk(request: IncomingMessage): boolean {
    const header = request.headers.authorization ?? "";
    if (!header.startsWith("Basic ")) return false;
    const [user, password] = Buffer.from(header.slice(6), "base64").toString().split(":");
    return user === login && password !== undefined && tokens.has(password);
  }

  function deviceCode(response: ServerResponse, form: URLSearchParams) {
    if (form.get("client_id") !== FAKE_CLIENT_ID) {
      sendJson(response, 200, { error: "incorrect_client_credentials", error_description: "The client_id is not valid." });
      return;
    }
    const code = `device-${++devices}`;
    polls.set(code, 0);
    sendJson(response, 200, {
      device_code: code,
      user_code: FAKE_USER_CODE,
      verification_uri: `${url}/login/device`,
      expires_in: 900,
      interval: 1,
    });
  }

  function accessToken(response: ServerResponse, form: URLSearchParams) {
    const code = form.get("device_code") ?? "";
    const count = polls.get(code);
    if (count === undefined) {
      sendJson(response, 200, { error: "expired_token", error_description: "The device code has expired." });
      return;
    }
    polls.set(code, count + 1);
    if (held ? !confirmed : count < pendingPolls) {
      sendJson(response, 200, { error: "authorization_pending" });
      return;
    }
    polls.delete(code);
    const token = `gho_fake${++issued}`;
    tokens.add(token);
    sendJson(response, 200, { access_token: token, token_type: "bearer", scope: "repo" });
  }

  async function api(request: IncomingMessage, response: ServerResponse, path: string, body: string) {
    if (!tokens.has(tokenOf(request))) {
      sendJson(response, 401, { message: "Bad credentials" });
      return;
    }
    if (request.method === "GET" && path === "/user") {
      sendJson(response, 200, { login });
    } else if (request.method === "GET" && path === "/user/repos") {
      sendJson(response, 200, listed.map(repoRecord));
    } else if (request.method === "POST" && path === "/user/repos") {
      const wanted = JSON.parse(body) as { name?: unknown };
      const name = typeof wanted.name === "string" ? wanted.name : "";
      if (name === "" || listed.some((repo) => repo.name === name)) {
        sendJson(response, 422, { message: "Repository creation failed." });
        return;
      }
      await createRepo(name);
      sendJson(response, 201, repoRecord(listed[0]!));
    } else {
      sendJson(response, 404, { message: "Not Found" });
    }
  }

  // One CGI exchange with git http-backend.
  async function gitHttp(request: IncomingMessage, response: ServerResponse, path: string, query: string, body: Buffer) {
    if (!basicAuthOk(request)) {
      response.writeHead(401, { "WWW-Authenticate": 'Basic realm="GitHub"', "Content-Type": "text/plain" });
      response.end("authentication required\n");
      return;
    }
    const env: NodeJS.ProcessEnv = {
      ...gitEnv,
      GIT_PROJECT_ROOT: repos,
      GIT_HTTP_EXPORT_ALL: "1",
      REMOTE_USER: login,
      REMOTE_ADDR: "127.0.0.1",
      REQUEST_METHOD: request.method ?? "GET",
      PATH_INFO: path,
      QUERY_STRING: query,
      CONTENT_TYPE: request.headers["content-type"] ?? "",
      CONTENT_LENGTH: String(body.length),
    };
    const protocol = request.headers["git-protocol"];
    if (typeof protocol === "string") env.GIT_PROTOCOL = protocol;
    const encoding = request.headers["content-encoding"];
    if (typeof encoding === "string") env.HTTP_CONTENT_ENCODING = encoding;
    const cgi = await run("git", ["http-backend"], { cwd: repos, env, input: body });
    const text = cgi.out;
    let end = text.indexOf("\r\n\r\n");
    let skip = 4;
    if (end < 0) {
      end = text.indexOf("\n\n");
      skip = 2;
    }
    if (cgi.status !== 0 || end < 0) {
      response.writeHead(500, { "Content-Type": "text/plain" });
      response.end(cgi.err);
      return;
    }
    let status = 200;
    const headers: Record<string, string> = {};
    for (const line of text.subarray(0, end).toString().split(/\r?\n/)) {
      const colon = line.indexOf(":");
      if (colon < 0) continue;
      const name = line.slice(0, colon).trim();
      const value = line.slice(colon + 1).trim();
      if (name.toLowerCase() === "status") status = Number.parseInt(value, 10);
      else headers[name] = value;
    }
    if (request.method === "POST" && path.endsWith("/git-receive-pack")) {
      const pushed = listed.find((repo) => path.startsWith(`/${login}/${repo.name}.git/`));
      if (pushed) pushed.updatedAt = new Date().toISOString().replace(/\.\d+Z$/, "Z");
    }
    response.writeHead(status, headers);
    response.end(text.subarray(end + skip));
  }

  const server = createServer((request, response) => {
    void (async () => {
      const target = new URL(request.url ?? "/", url);
      const path = target.pathname;
      const body = await readBody(request);
      requests.push({ method: request.method ?? "", path, body: body.toString() });
      if (request.method === "POST" && path === "/login/device/code") {
        deviceCode(response, new URLSearchParams(body.toString()));
      } else if (request.method === "POST" && path === "/login/oauth/access_token") {
        accessToken(response, new URLSearchParams(body.toString()));
      } else if (path === "/user" || path === "/user/repos") {
        await api(request, response, path, body.toString());
      } else if (/^\/[^/]+\/[^/]+\.git\//.test(path)) {
        await gitHttp(request, response, path, target.search.replace(/^\?/, ""), body);
      } else {
        sendJson(response, 404, { message: "Not Found" });
      }
    })().catch((err: unknown) => {
      if (!response.headersSent) response.writeHead(500, { "Content-Type": "text/plain" });
      response.end(String(err));
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve());
  });
  url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  return {
    url,
    login,
    serverArgs: ["--github-web", url, "--github-api", url, "--secret-store", "memory"],
    env: { OAKSCRIBE_GITHUB_CLIENT_ID: FAKE_CLIENT_ID },
    requests,
    confirmSignIns() {
      confirmed = true;
    },
    holdSignIns() {
      held = true;
      confirmed = false;
    },
    expireTokens() {
      tokens = new Set();
    },
    createRepo,
    repoDir,
    cloneUrl,
    git,
    async close() {
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      await rm(root, { recursive: true, force: true });
    },
  };
}

export interface GitHubPerTest {
  /** The fake of the running test. */
  readonly fake: FakeGitHub;
  /** The app of startApp, pointed at the fake. */
  startApp(): Promise<App>;
}

/** A fresh fake GitHub for every test of the file that calls this. */
export function fakeGitHubPerTest(): GitHubPerTest {
  let current: FakeGitHub | undefined;
  beforeEach(async () => {
    current = await startFakeGitHub();
  });
  afterEach(async () => {
    await current?.close();
    current = undefined;
  });
  const fake = (): FakeGitHub => {
    if (!current) throw new Error("the fake GitHub runs only inside a test");
    return current;
  };
  return {
    get fake() {
      return fake();
    },
    startApp: () => startApp({ serverArgs: fake().serverArgs, env: fake().env }),
  };
}
