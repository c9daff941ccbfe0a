import { describe, expect, it } from "vitest";
import { serialQueue } from "../../src/shared/serial-queue";

describe("serialQueue", () => {
  it("starts each task after the one before has settled, failed or not", async () => {
    const queue = serialQueue();
    const log: string[] = [];
    const task = (name: string, ms: number, fail = false) => () =>
      new Promise<string>((resolve, reject) => {
        log.push(`start ${name}`);
        setTimeout(() => {
          log.push(`end ${name}`);
          if (fail) reject(new Error(name));
          else resolve(name);
        }, ms);
      });
    const results = await Promise.allSettled([queue(task("a", 20)), queue(task("b", 1, true)), queue(task("c", 1))]);
    expect(log).toEqual(["start a", "end a", "start b", "end b", "start c", "end c"]);
    expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
  });
});
