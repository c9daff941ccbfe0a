import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AutosaveRegistry, Autosaver } from "../../src/shared/autosave";
import { changeBehindViews } from "../../src/shared/change-behind-views";

// One open view's autosave and a fake backend, logging in order what reaches the files.
function setup() {
  const log: string[] = [];
  const registry = new AutosaveRegistry();
  let held = "first draft";
  const saver = new Autosaver(registry.gated(async () => void log.push(`write "${held}"`)), () => undefined);
  registry.add(saver);
  const type = (text: string) => {
    held = text;
    saver.changed();
  };
  let finish!: (format: string) => void;
  let refuse!: (message: string) => void;
  const backendChange = () =>
    new Promise<string>((resolve, reject) => {
      log.push("change starts");
      finish = (format) => {
        log.push("change ends");
        resolve(format);
      };
      refuse = (message) => reject(new Error(message));
    });
  const reload = (format: string) => log.push(`views reload with ${format}`);
  return {
    log,
    registry,
    type,
    backendChange,
    reload,
    finish: (format: string) => finish(format),
    refuse: (message: string) => refuse(message),
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("changeBehindViews", () => {
  it("writes pending edits first, holds edits made meanwhile until the views have reloaded", async () => {
    const { log, registry, type, finish, backendChange, reload } = setup();
    type("typed before");
    const changing = changeBehindViews(backendChange, reload, registry);
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(['write "typed before"', "change starts"]);

    type("typed during");
    await vi.advanceTimersByTimeAsync(5000);
    expect(log).toEqual(['write "typed before"', "change starts"]);

    finish("txt");
    await expect(changing).resolves.toBe("txt");
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual([
      'write "typed before"',
      "change starts",
      "change ends",
      "views reload with txt",
      'write "typed during"',
    ]);
  });

  it("a failed change reloads nothing, rejects with its message and lets writes through again", async () => {
    const { log, registry, type, refuse, backendChange, reload } = setup();
    const changing = changeBehindViews(backendChange, reload, registry);
    await vi.advanceTimersByTimeAsync(0);
    type("typed during");
    await vi.advanceTimersByTimeAsync(5000);
    refuse("remove c.md: Operation not permitted");
    await expect(changing).rejects.toThrowError(new Error("remove c.md: Operation not permitted"));
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["change starts", 'write "typed during"']);
  });
});
