import { describe, expect, it, vi } from "vitest";
import {
  PROGRESS_POLL_MS,
  createDesktopTransport,
  createDevServerTransport,
  tokenFromHash,
  wellFormed,
  type DesktopHost,
} from "../../src/bridge/transport";

function fakeDesktop() {
  const sent: { id: number; op: string; args: unknown[]; watch?: boolean }[] = [];
  const host: DesktopHost = {};
  const handler = { postMessage: (text: string) => sent.push(JSON.parse(text)) };
  host.webkit = { messageHandlers: { oakscribe: handler } };
  const transport = createDesktopTransport(host, handler, () => Promise.resolve());
  const settle = (id: number, ok: boolean, payload: unknown) => host.__oakscribe?.settle(id, ok, payload);
  const progress = (id: number, report: unknown) => host.__oakscribe?.progress(id, report);
  return { sent, transport, settle, progress };
}

describe("desktop transport", () => {
  it("posts numbered messages and settles each call by its id, in any order", async () => {
    const { sent, transport, settle } = fakeDesktop();
    const first = transport("ReadChapter", ["/books/a", "chapter-01.md"]);
    const second = transport("ListChapters", ["/books/a"]);
    expect(sent).toEqual([
      { id: 1, op: "ReadChapter", args: ["/books/a", "chapter-01.md"] },
      { id: 2, op: "ListChapters", args: ["/books/a"] },
    ]);
    settle(2, true, []);
    settle(1, true, "# One\n\nText");
    await expect(second).resolves.toEqual([]);
    await expect(first).resolves.toBe("# One\n\nText");
  });

  it("rejects with exactly the backend's message", async () => {
    const { transport, settle } = fakeDesktop();
    const pending = transport("ReadChapter", ["/books/a", "../x"]);
    settle(1, false, 'invalid filename: "../x"');
    await expect(pending).rejects.toThrowError(new Error('invalid filename: "../x"'));
  });

  it("ignores settlements of unknown or already settled calls", async () => {
    const { transport, settle } = fakeDesktop();
    const pending = transport("SupportURL", []);
    settle(7, true, "elsewhere");
    settle(1, true, "https://example.invalid/help");
    settle(1, false, "too late");
    await expect(pending).resolves.toBe("https://example.invalid/help");
  });

  it("rejects when the message cannot be posted", async () => {
    const host: DesktopHost = {};
    const handler = {
      postMessage: () => {
        throw new Error("handler gone");
      },
    };
    await expect(createDesktopTransport(host, handler, () => Promise.resolve())("GitStatus", ["/b"])).rejects.toThrow("handler gone");
  });
});

function jsonResponse(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

describe("dev server transport", () => {
  it("posts the arguments as a JSON array with the token and resolves with the result", async () => {
    const fetchFn = vi.fn(async () => jsonResponse(200, { result: { signedIn: false, login: "" } }));
    const transport = createDevServerTransport(fetchFn, "t0ken");
    await expect(transport("GitHubStatus", [])).resolves.toEqual({ signedIn: false, login: "" });
    await transport("WriteChapter", ["/b", "c.md", "text"]);
    expect(fetchFn).toHaveBeenLastCalledWith("/api/call/WriteChapter", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Oakscribe-Token": "t0ken" },
      body: '["/b","c.md","text"]',
    });
  });

  it.each([
    { status: 200, body: { result: null }, outcome: { value: null } },
    { status: 422, body: { error: "tips are not available in this version" }, outcome: { message: "tips are not available in this version" } },
    { status: 400, body: { error: "argument 1: expected a text" }, outcome: { message: "the dev server answered 400 to Op: argument 1: expected a text" } },
    { status: 404, body: { error: "unknown operation" }, outcome: { message: "the dev server answered 404 to Op: unknown operation" } },
    { status: 401, body: "nope", outcome: { message: "the dev server answered 401 to Op" } },
    { status: 200, body: { other: 1 }, outcome: { message: "the dev server answered 200 to Op" } },
    { status: 502, body: undefined, outcome: { message: "the dev server answered 502 to Op" } },
  ])("answer $status $body", async ({ status, body, outcome }) => {
    const response =
      body === undefined ? new Response("<html>bad gateway</html>", { status }) : jsonResponse(status, body);
    const pending = createDevServerTransport(async () => response, "t")("Op", []);
    if ("value" in outcome) await expect(pending).resolves.toBe(outcome.value);
    else await expect(pending).rejects.toThrowError(new Error(outcome.message));
  });

  it("names the operation when the server cannot be reached", async () => {
    const transport = createDevServerTransport(async () => {
      throw new TypeError("Failed to fetch");
    }, "t");
    await expect(transport("ListTrash", ["/b"])).rejects.toThrow(
      "could not reach the dev server for ListTrash: Failed to fetch",
    );
  });
});

describe("tokenFromHash", () => {
  it.each([
    { hash: "#token=abc123", token: "abc123" },
    { hash: "token=abc123", token: "abc123" },
    { hash: "#token=a%2Bb&x=1", token: "a+b" },
    { hash: "", token: "" },
    { hash: "#other=1", token: "" },
  ])("$hash gives $token", ({ hash, token }) => {
    expect(tokenFromHash(hash)).toBe(token);
  });
});

describe("well-formed text for the backend", () => {
  it.each([
    { name: "plain text", text: "abc", expected: "abc" },
    { name: "a pair stays", text: "a\uD83D\uDE00b", expected: "a\uD83D\uDE00b" },
    { name: "lone high", text: "a\uD800b", expected: "a\uFFFDb" },
    { name: "lone low", text: "a\uDC00b", expected: "a\uFFFDb" },
    { name: "high at the end", text: "ab\uDBFF", expected: "ab\uFFFD" },
    { name: "two highs then a low", text: "\uD800\uD800\uDC00", expected: "\uFFFD\uD800\uDC00" },
    { name: "low before high", text: "\uDC00\uD800", expected: "\uFFFD\uFFFD" },
  ])("$name", ({ text, expected }) => {
    expect(wellFormed(text)).toBe(expected);
  });

  it("both transports send a lone surrogate as U+FFFD, in arguments and nested records", async () => {
    const posted: string[] = [];
    const host: DesktopHost = {};
    const handler = { postMessage: (text: string) => posted.push(text) };
    const desktop = createDesktopTransport(host, handler, () => Promise.resolve());
    void desktop("WriteChapter", ["/b", "c.md", "half \uD800"]);
    void desktop("SetParts", ["/b", [{ id: "p", label: "\uDC00", before: "c.md" }]]);
    const fetchFn = vi.fn(async () => jsonResponse(200, { result: null }));
    await createDevServerTransport(fetchFn, "t")("WriteChapter", ["/b", "c.md", "half \uD800"]);
    const bodies = [...posted, (fetchFn.mock.calls[0] as unknown as [string, RequestInit])[1].body as string];
    for (const body of bodies) {
      expect(body).not.toMatch(/\\ud[89a-f]/i);
      expect(new TextDecoder("utf-8", { fatal: true }).decode(new TextEncoder().encode(body))).toBe(body);
    }
    expect(JSON.parse(bodies[0]!).args[2]).toBe("half \uFFFD");
    expect(JSON.parse(bodies[1]!).args[1][0].label).toBe("\uFFFD");
    expect(JSON.parse(bodies[2]!)[2]).toBe("half \uFFFD");
  });
});

describe("watched calls", () => {
  const report = { done: 2, total: 5, label: "chapter-02.md" };

  it("on the desktop: progress reaches the call by its id, and aborting sends shell.cancel for it", async () => {
    const { sent, transport, settle, progress } = fakeDesktop();
    const heard: unknown[] = [];
    const stop = new AbortController();
    const pending = transport("SetManuscriptFormat", ["/b", "txt"], { onProgress: (p) => heard.push(p), signal: stop.signal });
    void transport("ListChapters", ["/b"]);
    expect(sent[0]).toEqual({ id: 1, op: "SetManuscriptFormat", args: ["/b", "txt"], watch: true });
    expect(sent[1]).toEqual({ id: 2, op: "ListChapters", args: ["/b"] });

    progress(1, report);
    progress(2, { done: 9, total: 9, label: "not watched" });
    progress(1, { done: "two" });
    expect(heard).toEqual([report]);

    stop.abort();
    expect(sent[2]).toEqual({ id: 3, op: "shell.cancel", args: [1] });
    settle(3, true, true);
    settle(1, false, "cancelled");
    await expect(pending).rejects.toThrowError(new Error("cancelled"));
  });

  it("an already aborted call is not sent and rejects as cancelled", async () => {
    const { sent, transport } = fakeDesktop();
    const fetchFn = vi.fn(async () => jsonResponse(200, { result: null }));
    const devServer = createDevServerTransport(fetchFn, "t");
    const signal = AbortSignal.abort();
    await expect(transport("SetManuscriptFormat", ["/b", "md"], { signal })).rejects.toThrowError(new Error("cancelled"));
    await expect(devServer("SetManuscriptFormat", ["/b", "md"], { signal })).rejects.toThrowError(new Error("cancelled"));
    expect(sent).toEqual([]);
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it("on the dev server: the call carries its id, progress is polled until it answers, and a cancel is repeated until taken", async () => {
    vi.useFakeTimers();
    try {
      let answer!: (response: Response) => void;
      const progressAnswers = [null, report, report, { done: 3, total: 5, label: "chapter-03.md" }];
      const cancelAnswers = [false, true];
      const fetchFn = vi.fn(async (address: string, init: RequestInit) => {
        if (address.startsWith("/api/call/")) return new Promise<Response>((resolve) => (answer = resolve));
        if (address === "/api/progress/op-1") return jsonResponse(200, { result: progressAnswers.shift() ?? null });
        if (address === "/api/cancel/op-1") return jsonResponse(200, { result: cancelAnswers.shift() });
        throw new Error(`unexpected ${address} ${String(init.method)}`);
      });
      const transport = createDevServerTransport(fetchFn, "t0ken", () => "op-1");
      const heard: unknown[] = [];
      const stop = new AbortController();
      const pending = transport("SetManuscriptFormat", ["/b", "txt"], { onProgress: (p) => heard.push(p), signal: stop.signal });
      expect(fetchFn).toHaveBeenCalledWith("/api/call/SetManuscriptFormat", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Oakscribe-Token": "t0ken", "X-Oakscribe-Operation": "op-1" },
        body: '["/b","txt"]',
      });
      await vi.advanceTimersByTimeAsync(4 * PROGRESS_POLL_MS);
      expect(heard).toEqual([report, { done: 3, total: 5, label: "chapter-03.md" }]);

      stop.abort();
      await vi.advanceTimersByTimeAsync(2 * PROGRESS_POLL_MS);
      const cancels = fetchFn.mock.calls.filter(([address]) => address === "/api/cancel/op-1");
      expect(cancels).toHaveLength(2);
      expect(cancels[0]![1]).toMatchObject({ method: "POST", headers: { "X-Oakscribe-Token": "t0ken" } });

      answer(jsonResponse(422, { error: "cancelled" }));
      await expect(pending).rejects.toThrowError(new Error("cancelled"));
      const asked = fetchFn.mock.calls.length;
      await vi.advanceTimersByTimeAsync(5 * PROGRESS_POLL_MS);
      expect(fetchFn.mock.calls.length).toBe(asked);
    } finally {
      vi.useRealTimers();
    }
  });
});
