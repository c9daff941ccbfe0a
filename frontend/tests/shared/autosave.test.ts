import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AutosaveRegistry, Autosaver, type SaveState, saveStatusText } from "../../src/shared/autosave";

// Each step: "change", "discard", "close", "wait N" (ms), "ok" or "fail M"
// (settles the oldest running write), "release" (closes the saver and hands
// it back to its registry) or "flush" (flushes the registry).
type Step = string;

interface Outcome {
  writes: number;
  shown: string;
  dirty: boolean;
}

async function drive(steps: Step[]) {
  const running: { resolve: () => void; reject: (e: Error) => void }[] = [];
  let writes = 0;
  let state: SaveState = { status: "idle", error: "" };
  const saver = new Autosaver(
    () =>
      new Promise<void>((resolve, reject) => {
        writes++;
        running.push({ resolve, reject });
      }),
    (next) => (state = next),
  );
  const registry = new AutosaveRegistry();
  registry.add(saver);
  let flushed: boolean | null = null;
  let discarded: boolean | null = null;
  for (const step of steps) {
    const [verb, arg = ""] = step.split(/ (.*)/);
    if (verb === "change") saver.changed();
    else if (verb === "discard") {
      discarded = false;
      void saver.discard().then(() => (discarded = true));
    }
    else if (verb === "close") saver.close();
    else if (verb === "wait") await vi.advanceTimersByTimeAsync(Number(arg));
    else if (verb === "ok") running.shift()?.resolve();
    else if (verb === "fail") running.shift()?.reject(new Error(arg));
    else if (verb === "release") {
      saver.close();
      registry.release(saver);
    } else if (verb === "flush") {
      flushed = false;
      void registry.flush().then(() => (flushed = true));
    }
    await vi.advanceTimersByTimeAsync(0);
  }
  return { writes, shown: saveStatusText(state), dirty: saver.isDirty, flushed, discarded };
}

async function run(steps: Step[]): Promise<Outcome> {
  const { writes, shown, dirty } = await drive(steps);
  return { writes, shown, dirty };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("autosave", () => {
  it.each<{ name: string; steps: Step[]; expected: Outcome }>([
    { name: "nothing changed", steps: [], expected: { writes: 0, shown: "", dirty: false } },
    { name: "a change waits 800 ms", steps: ["change", "wait 799"], expected: { writes: 0, shown: "Saving…", dirty: true } },
    { name: "the timer writes", steps: ["change", "wait 800"], expected: { writes: 1, shown: "Saving…", dirty: true } },
    { name: "a write that succeeds", steps: ["change", "wait 800", "ok"], expected: { writes: 1, shown: "Saved", dirty: false } },
    {
      name: "changes within 800 ms make one write",
      steps: ["change", "wait 500", "change", "wait 500", "change", "wait 799"],
      expected: { writes: 0, shown: "Saving…", dirty: true },
    },
    {
      name: "the last change's timer writes once",
      steps: ["change", "wait 500", "change", "wait 800", "ok", "wait 5000"],
      expected: { writes: 1, shown: "Saved", dirty: false },
    },
    {
      name: "a change during the write stays dirty",
      steps: ["change", "wait 800", "change", "ok"],
      expected: { writes: 1, shown: "Saving…", dirty: true },
    },
    {
      name: "and its own timer writes it",
      steps: ["change", "wait 800", "change", "ok", "wait 800", "ok"],
      expected: { writes: 2, shown: "Saved", dirty: false },
    },
    {
      name: "a failed write shows the message and stays dirty",
      steps: ["change", "wait 800", "fail disk full"],
      expected: { writes: 1, shown: "Could not save: disk full", dirty: true },
    },
    {
      name: "a failed write is not retried by itself",
      steps: ["change", "wait 800", "fail disk full", "wait 10000"],
      expected: { writes: 1, shown: "Could not save: disk full", dirty: true },
    },
    {
      name: "the next change after a failure saves again",
      steps: ["change", "wait 800", "fail disk full", "change", "wait 800", "ok"],
      expected: { writes: 2, shown: "Saved", dirty: false },
    },
    {
      name: "closing with a change pending writes at once",
      steps: ["change", "wait 100", "close"],
      expected: { writes: 1, shown: "Saving…", dirty: true },
    },
    {
      name: "closing cancels the timer",
      steps: ["change", "close", "ok", "wait 5000"],
      expected: { writes: 1, shown: "Saving…", dirty: true },
    },
    {
      name: "a failure of the closing write is ignored",
      steps: ["change", "close", "fail disk full"],
      expected: { writes: 1, shown: "Saving…", dirty: true },
    },
    {
      name: "a timer firing during a slow write waits for it",
      steps: ["change", "wait 800", "change", "wait 800"],
      expected: { writes: 1, shown: "Saving…", dirty: true },
    },
    {
      name: "and writes the newer change after it",
      steps: ["change", "wait 800", "change", "wait 800", "ok"],
      expected: { writes: 2, shown: "Saving…", dirty: true },
    },
    {
      name: "closing during a slow write writes the newer change after it",
      steps: ["change", "wait 800", "change", "close", "ok"],
      expected: { writes: 2, shown: "Saving…", dirty: true },
    },
    {
      name: "a failed write does not hold up the next",
      steps: ["change", "wait 800", "change", "close", "fail disk full"],
      expected: { writes: 2, shown: "Saving…", dirty: true },
    },
    {
      name: "closing after a failed write writes again",
      steps: ["change", "wait 800", "fail disk full", "close"],
      expected: { writes: 2, shown: "Could not save: disk full", dirty: true },
    },
    { name: "closing when saved writes nothing", steps: ["change", "wait 800", "ok", "close"], expected: { writes: 1, shown: "Saved", dirty: false } },
    {
      name: "discard drops the pending change",
      steps: ["change", "discard", "wait 5000", "close"],
      expected: { writes: 0, shown: "Saving…", dirty: false },
    },
  ])("$name", async ({ steps, expected }) => {
    expect(await run(steps)).toEqual(expected);
  });
});

// A deleted or promoted document is discarded first: no write of it may
// land after that, or it would come back beside its copy in the trash.
// discarded: whether the last discard has resolved.
describe("discarding", () => {
  it.each<{ name: string; steps: Step[]; writes: number; discarded: boolean }>([
    { name: "with nothing running it is done at once", steps: ["change", "discard"], writes: 0, discarded: true },
    { name: "it waits for the write in flight", steps: ["change", "wait 800", "discard"], writes: 1, discarded: false },
    { name: "and is done when that write settles", steps: ["change", "wait 800", "discard", "ok"], writes: 1, discarded: true },
    { name: "even when it fails", steps: ["change", "wait 800", "discard", "fail disk full"], writes: 1, discarded: true },
    {
      name: "it cancels a write queued behind a slow one",
      steps: ["change", "wait 800", "change", "wait 800", "discard", "ok", "wait 5000"],
      writes: 1,
      discarded: true,
    },
    {
      name: "and the closing write queued behind one",
      steps: ["change", "wait 800", "change", "close", "discard", "ok", "wait 5000"],
      writes: 1,
      discarded: true,
    },
    {
      name: "a change after it is written again",
      steps: ["change", "wait 800", "discard", "ok", "change", "wait 800"],
      writes: 2,
      discarded: true,
    },
  ])("$name", async ({ steps, writes, discarded }) => {
    expect(await drive(steps)).toMatchObject({ writes, discarded });
  });
});

// flushed: whether the last flush has resolved.
describe("flushing before quit", () => {
  it.each<{ name: string; steps: Step[]; writes: number; flushed: boolean }>([
    { name: "nothing pending writes nothing", steps: ["flush"], writes: 0, flushed: true },
    { name: "a saved change writes nothing", steps: ["change", "wait 800", "ok", "flush"], writes: 1, flushed: true },
    { name: "a change on its timer is written at once", steps: ["change", "wait 100", "flush"], writes: 1, flushed: false },
    { name: "and the flush resolves when it is written", steps: ["change", "flush", "ok"], writes: 1, flushed: true },
    { name: "no second write when the timer would have fired", steps: ["change", "flush", "wait 5000", "ok"], writes: 1, flushed: true },
    { name: "a slow write is waited for", steps: ["change", "wait 800", "flush", "wait 5000"], writes: 1, flushed: false },
    { name: "and not repeated once it succeeds", steps: ["change", "wait 800", "flush", "ok"], writes: 1, flushed: true },
    { name: "a failed write is tried again", steps: ["change", "wait 800", "fail disk full", "flush", "ok"], writes: 2, flushed: true },
    { name: "a failure on flush still resolves", steps: ["change", "flush", "fail disk full"], writes: 1, flushed: true },
    { name: "a change during a slow write waits for it", steps: ["change", "wait 800", "change", "flush"], writes: 1, flushed: false },
    {
      name: "and is written after it",
      steps: ["change", "wait 800", "change", "flush", "ok"],
      writes: 2,
      flushed: false,
    },
    { name: "a closed view's last write is waited for", steps: ["change", "release", "flush"], writes: 1, flushed: false },
    { name: "and the closed view is written once", steps: ["change", "release", "flush", "ok"], writes: 1, flushed: true },
  ])("$name", async ({ steps, writes, flushed }) => {
    expect(await drive(steps)).toMatchObject({ writes, flushed });
  });
});

describe("saveStatusText", () => {
  it.each<{ state: SaveState; text: string }>([
    { state: { status: "idle", error: "" }, text: "" },
    { state: { status: "unsaved", error: "" }, text: "Saving…" },
    { state: { status: "saved", error: "" }, text: "Saved" },
    { state: { status: "error", error: "permission denied" }, text: "Could not save: permission denied" },
  ])("$state.status", ({ state, text }) => {
    expect(saveStatusText(state)).toBe(text);
  });
});

describe("autosave reports", () => {
  it("reports a state only when it changes, so typing does not redraw the view per keystroke", async () => {
    const reported: string[] = [];
    const saver = new Autosaver(
      () => Promise.resolve(),
      (state) => reported.push(saveStatusText(state)),
    );
    for (let key = 0; key < 5; key++) saver.changed();
    await vi.advanceTimersByTimeAsync(800);
    saver.changed();
    expect(reported).toEqual(["Saving…", "Saved", "Saving…"]);
  });
});
