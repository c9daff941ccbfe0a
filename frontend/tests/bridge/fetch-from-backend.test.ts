import { afterEach, describe, expect, it, vi } from "vitest";
import { fetchFromBackend } from "../../src/bridge";
import { resetTransport } from "../../src/bridge/call";

afterEach(() => {
  vi.unstubAllGlobals();
  resetTransport();
});

describe("fetchFromBackend", () => {
  it.each([
    { where: "the desktop window", desktop: true, init: {} },
    { where: "the dev server", desktop: false, init: { headers: { "X-Oakscribe-Token": "s3cret" } } },
  ])("in $where fetches the address with what the backend wants", async ({ desktop, init }) => {
    if (desktop) vi.stubGlobal("webkit", { messageHandlers: { oakscribe: { postMessage: () => undefined } } });
    vi.stubGlobal("location", { hash: "#token=s3cret" });
    const fetchFn = vi.fn(async () => new Response("bytes"));
    vi.stubGlobal("fetch", fetchFn);
    await fetchFromBackend("/api/map-image?project=%2Fb&name=a.png");
    expect(fetchFn).toHaveBeenCalledWith("/api/map-image?project=%2Fb&name=a.png", init);
  });
});
