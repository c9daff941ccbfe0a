import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { api, call, setClipboard } from "../../src/bridge";
import { resetTransport, takeLaunchProject } from "../../src/bridge/call";

afterEach(() => {
  vi.unstubAllGlobals();
  resetTransport();
});

function stubDesktop(answer: (op: string, args: unknown[]) => { ok: boolean; payload: unknown }) {
  const sent: { op: string; args: unknown[] }[] = [];
  const postMessage = (text: string) => {
    const { id, op, args } = JSON.parse(text) as { id: number; op: string; args: unknown[] };
    sent.push({ op, args });
    const { ok, payload } = answer(op, args);
    const host = globalThis as { __oakscribe?: { settle(id: number, ok: boolean, p: unknown): void } };
    queueMicrotask(() => host.__oakscribe?.settle(id, ok, payload));
  };
  vi.stubGlobal("webkit", { messageHandlers: { oakscribe: { postMessage } } });
  return sent;
}

describe("api", () => {
  it("has one wrapper per backend operation, each sending its own name", async () => {
    const table = readFileSync(new URL("../../../src/app/operation_table.cpp", import.meta.url), "utf8");
    const operations = [...table.matchAll(/^\s*add\("(\w+)"/gm)].map((m) => m[1]);
    expect(Object.keys(api).sort()).toEqual(operations.sort());

    const sent = stubDesktop(() => ({ ok: true, payload: null }));
    for (const [name, wrapper] of Object.entries(api)) {
      await (wrapper as (...args: unknown[]) => Promise<unknown>)("a", "b", "c", "d");
      expect(sent.at(-1)?.op).toBe(name);
    }
  });

  it("sends each wrapper's parameters as the operation's arguments, all of them and in order", async () => {
    const sent = stubDesktop(() => ({ ok: true, payload: null }));
    for (const [name, wrapper] of Object.entries(api)) {
      const args = Array.from({ length: wrapper.length }, (_, i) => `argument ${i + 1}`);
      await (wrapper as (...args: unknown[]) => Promise<unknown>)(...args);
      expect(sent.at(-1), name).toEqual({ op: name, args });
    }
  });

  it("passes arguments in order and records through unchanged", async () => {
    const sent = stubDesktop(() => ({ ok: true, payload: null }));
    const parts = [{ id: "p1", label: "Part One", before: "chapter-01.md" }];
    await api.SetParts("/books/a", parts);
    await api.GitLog("/books/a", 20);
    expect(sent).toEqual([
      { op: "SetParts", args: ["/books/a", parts] },
      { op: "GitLog", args: ["/books/a", 20] },
    ]);
  });
});

describe("call picks its transport", () => {
  it("uses the desktop program's handler in its window", async () => {
    stubDesktop((op) => (op === "Tip" ? { ok: false, payload: "no tips here" } : { ok: true, payload: [] }));
    const fetchFn = vi.fn();
    vi.stubGlobal("fetch", fetchFn);
    await expect(call("TipProducts")).resolves.toEqual([]);
    await expect(api.Tip("x")).rejects.toThrowError(new Error("no tips here"));
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it("uses the dev server with the token of the address otherwise", async () => {
    vi.stubGlobal("location", { hash: "#token=s3cret" });
    const fetchFn = vi.fn(async () => new Response('{"result":"https://example.invalid"}', { status: 200 }));
    vi.stubGlobal("fetch", fetchFn);
    await expect(api.SupportURL()).resolves.toBe("https://example.invalid");
    expect(fetchFn).toHaveBeenCalledWith(
      "/api/call/SupportURL",
      expect.objectContaining({ headers: expect.objectContaining({ "X-Oakscribe-Token": "s3cret" }) }),
    );
  });
});

describe("setClipboard", () => {
  it.each([
    { answer: { ok: true, payload: true }, expected: true },
    { answer: { ok: true, payload: false }, expected: false },
    { answer: { ok: false, payload: "no clipboard" }, expected: false },
  ])("desktop answer $answer gives $expected", async ({ answer, expected }) => {
    const sent = stubDesktop(() => answer);
    await expect(setClipboard("ABCD-1234")).resolves.toBe(expected);
    expect(sent).toEqual([{ op: "shell.setClipboard", args: ["ABCD-1234"] }]);
  });

  it.each([
    { writeText: async () => undefined, expected: true },
    { writeText: async () => Promise.reject(new Error("denied")), expected: false },
  ])("browser clipboard gives $expected", async ({ writeText, expected }) => {
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    await expect(setClipboard("ABCD-1234")).resolves.toBe(expected);
  });
});

describe("takeLaunchProject", () => {
  const book = { path: "/books/ash", meta: { name: "Ash" } };

  it("asks the desktop program once per page for the book on its command line", async () => {
    const sent = stubDesktop(() => ({ ok: true, payload: book }));
    await expect(takeLaunchProject()).resolves.toEqual(book);
    expect(takeLaunchProject()).toBeNull();
    expect(sent).toEqual([{ op: "shell.launchProject", args: [] }]);
  });

  it("passes on why the book could not be opened", async () => {
    stubDesktop(() => ({ ok: false, payload: "Oakscribe could not open “/books/x”: there is no such folder" }));
    await expect(takeLaunchProject()).rejects.toThrowError("there is no such folder");
  });

  it("asks nothing outside the desktop window", () => {
    const fetchFn = vi.fn();
    vi.stubGlobal("fetch", fetchFn);
    expect(takeLaunchProject()).toBeNull();
    expect(fetchFn).not.toHaveBeenCalled();
  });
});
