// The two ways a call reaches the backend: the desktop program's script
// message handler, or the dev server over loopback HTTP. Either way a call
// resolves with the JSON result or rejects with the backend's message text.
// A watched call also hears how far it has got, and can be asked to stop:
// the desktop program pushes its reports, the dev server is polled for them.

/** How far a long operation has got, as the backend last said; total is 0 when not known. */
export interface Progress {
  done: number;
  total: number;
  label: string;
}

/**
 * What a caller gives to watch a long operation. Aborting asks the backend
 * to stop; the call still settles as the backend answers (with "cancelled"
 * when it stopped, with its result when it had already finished).
 */
export interface Watch {
  onProgress?: (progress: Progress) => void;
  signal?: AbortSignal;
}

export type Transport = (operation: string, args: readonly unknown[], watch?: Watch) => Promise<unknown>;

/** The backend's message for an operation that stopped because it was asked to. */
export const CANCELLED = "cancelled";

interface MessageHandler {
  postMessage(text: string): void;
}

export interface Settler {
  /**
   * Called by the desktop program on the page's thread once a call is done:
   * with ok, payload is the result value itself (the program writes the JSON
   * into the script); without, payload is the error message.
   */
  settle(id: number, ok: boolean, payload: unknown): void;
  /** Called by the desktop program while a watched call runs. */
  progress(id: number, report: unknown): void;
  /** Called by the desktop program before it quits; it waits for the promise. */
  flushPending(): Promise<void>;
}

/** The parts of the page's global object the desktop bridge uses. */
export interface DesktopHost {
  webkit?: { messageHandlers?: { oakscribe?: MessageHandler } };
  __oakscribe?: Settler;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
  onProgress?: (progress: Progress) => void;
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const anySurrogate = /[\uD800-\uDFFF]/;

/** Text the backend can always read: a lone UTF-16 surrogate becomes U+FFFD. */
export function wellFormed(text: string): string {
  // Looking around each character costs a whole chapter's save many times
  // over a plain scan, and most texts hold no surrogate at all.
  return anySurrogate.test(text) ? text.replace(loneSurrogate, "\uFFFD") : text;
}

/**
 * The JSON of a call. JSON.stringify writes a lone surrogate as an escape
 * that strict UTF-8 parsers refuse, and a refused call would never settle.
 */
export function encodeCall(value: unknown): string {
  return JSON.stringify(value, (_key, item: unknown) =>
    typeof item === "string" ? wellFormed(item) : item,
  );
}

/** A report as the backend sent it, or null when it is not one. */
export function readProgress(report: unknown): Progress | null {
  if (report === null || typeof report !== "object") return null;
  const { done, total, label } = report as Record<string, unknown>;
  if (typeof done !== "number" || typeof total !== "number" || typeof label !== "string") return null;
  return { done, total, label };
}

/**
 * Runs `start` unless the signal has already aborted, and `cancel` once it
 * aborts while the call runs; the returned promise is the call's.
 */
function watched(
  watch: Watch | undefined,
  start: () => Promise<unknown>,
  cancel: () => void,
): Promise<unknown> {
  const signal = watch?.signal;
  if (signal?.aborted) return Promise.reject(new Error(CANCELLED));
  const running = start();
  if (!signal) return running;
  signal.addEventListener("abort", cancel, { once: true });
  const stopListening = () => signal.removeEventListener("abort", cancel);
  running.then(stopListening, stopListening);
  return running;
}

export function desktopHandler(host: DesktopHost): MessageHandler | undefined {
  return host.webkit?.messageHandlers?.oakscribe;
}

export function createDesktopTransport(
  host: DesktopHost,
  handler: MessageHandler,
  flushPending: () => Promise<void>,
): Transport {
  const pending = new Map<number, Pending>();
  let lastId = 0;
  host.__oakscribe = {
    settle(id, ok, payload) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(payload);
      else call.reject(new Error(typeof payload === "string" ? payload : String(payload)));
    },
    progress(id, report) {
      const read = readProgress(report);
      if (read) pending.get(id)?.onProgress?.(read);
    },
    flushPending,
  };
  const send = (operation: string, args: readonly unknown[], watch?: Watch, id = ++lastId) =>
    new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, onProgress: watch?.onProgress });
      try {
        handler.postMessage(encodeCall({ id, op: operation, args, ...(watch && { watch: true }) }));
      } catch (err) {
        pending.delete(id);
        reject(err instanceof Error ? err : new Error(String(err)));
      }
    });
  return (operation, args, watch) => {
    const id = ++lastId;
    return watched(
      watch,
      () => send(operation, args, watch, id),
      () => void send("shell.cancel", [id]).catch(() => undefined),
    );
  };
}

/** The token in an address fragment of the form "#token=T", or "". */
export function tokenFromHash(hash: string): string {
  return new URLSearchParams(hash.replace(/^#/, "")).get("token") ?? "";
}

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

/** How often the page asks the dev server how a watched call is getting on. */
export const PROGRESS_POLL_MS = 200;

/** An id no other call of this or another page is likely to have. */
export function newOperationId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

export function createDevServerTransport(fetchFn: Fetch, token: string, newId = newOperationId): Transport {
  const headers = { "Content-Type": "application/json", "X-Oakscribe-Token": token };
  const post = (address: string, body: string, extra: Record<string, string> = {}) =>
    fetchFn(address, { method: "POST", headers: { ...headers, ...extra }, body });

  // Asks for the latest report until the call has settled; a failed ask is
  // left for the next one.
  async function pollProgress(id: string, onProgress: (progress: Progress) => void, settled: () => boolean) {
    let shown = "";
    while (!settled()) {
      await new Promise((resume) => setTimeout(resume, PROGRESS_POLL_MS));
      if (settled()) return;
      try {
        const body = await readBody(await fetchFn(`/api/progress/${id}`, { method: "GET", headers }));
        const report = readProgress(body?.result);
        const seen = JSON.stringify(report);
        if (report && seen !== shown && !settled()) {
          shown = seen;
          onProgress(report);
        }
      } catch {
        // The call's own answer tells whether the server is gone.
      }
    }
  }

  function watchedCall(operation: string, args: readonly unknown[], watch: Watch): Promise<unknown> {
    const id = newId();
    let settled = false;
    return watched(
      watch,
      () => {
        const running = callOnce(operation, args, { "X-Oakscribe-Operation": id });
        const done = () => void (settled = true);
        running.then(done, done);
        if (watch.onProgress) void pollProgress(id, watch.onProgress, () => settled);
        return running;
      },
      () => void cancelUntilSettled(id, () => settled),
    );
  }

  // The cancel may overtake the call on its way to the server, which then
  // knows no operation of that id yet: it is asked again until the call answers.
  async function cancelUntilSettled(id: string, settled: () => boolean) {
    while (!settled()) {
      try {
        const body = await readBody(await post(`/api/cancel/${id}`, "[]"));
        if (body?.result === true) return;
      } catch {
        return;
      }
      await new Promise((resume) => setTimeout(resume, PROGRESS_POLL_MS));
    }
  }

  async function callOnce(operation: string, args: readonly unknown[], extra?: Record<string, string>) {
    let response: Response;
    try {
      response = await post(`/api/call/${encodeURIComponent(operation)}`, encodeCall(args), extra);
    } catch (err) {
      throw new Error(`could not reach the dev server for ${operation}: ${messageOf(err)}`);
    }
    const body = await readBody(response);
    if (response.status === 200 && body && "result" in body) return body.result;
    if (response.status === 422 && body && typeof body.error === "string") {
      throw new Error(body.error);
    }
    const detail = body && typeof body.error === "string" ? `: ${body.error}` : "";
    throw new Error(`the dev server answered ${response.status} to ${operation}${detail}`);
  }

  return (operation, args, watch) => (watch ? watchedCall(operation, args, watch) : callOnce(operation, args));
}

async function readBody(response: Response): Promise<Record<string, unknown> | null> {
  try {
    const body: unknown = await response.json();
    return body !== null && typeof body === "object" ? (body as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}
