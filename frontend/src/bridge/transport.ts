// The two ways a call reaches the backend: the desktop program's script
// message handler, or the dev server over loopback HTTP. Either way a call
// resolves with the JSON result or rejects with the backend's message text.

export type Transport = (operation: string, args: readonly unknown[]) => Promise<unknown>;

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
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** Text the backend can always read: a lone UTF-16 surrogate becomes U+FFFD. */
export function wellFormed(text: string): string {
  return text.replace(loneSurrogate, "\uFFFD");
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
    flushPending,
  };
  return (operation, args) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      try {
        handler.postMessage(encodeCall({ id, op: operation, args }));
      } catch (err) {
        pending.delete(id);
        reject(err instanceof Error ? err : new Error(String(err)));
      }
    });
}

/** The token in an address fragment of the form "#token=T", or "". */
export function tokenFromHash(hash: string): string {
  return new URLSearchParams(hash.replace(/^#/, "")).get("token") ?? "";
}

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export function createDevServerTransport(fetchFn: Fetch, token: string): Transport {
  return async (operation, args) => {
    let response: Response;
    try {
      response = await fetchFn(`/api/call/${encodeURIComponent(operation)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Oakscribe-Token": token },
        body: encodeCall(args),
      });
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
  };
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
