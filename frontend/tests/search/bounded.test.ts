import { describe, expect, it } from "vitest";
import { mapAtMost } from "../../src/search/bounded";

// Tasks that wait until the test lets them finish, one by one.
function heldTasks() {
  const running: number[] = [];
  const finish = new Map<number, (fail: boolean) => void>();
  let most = 0;
  const each = (item: number) => {
    running.push(item);
    most = Math.max(most, running.length);
    return new Promise<string>((resolve, reject) =>
      finish.set(item, (fail) => {
        running.splice(running.indexOf(item), 1);
        if (fail) reject(new Error(`item ${item}`));
        else resolve(`done ${item}`);
      }),
    );
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { running, finish, each, settle, most: () => most };
}

describe("mapAtMost", () => {
  it.each([
    { items: 10, limit: 3, finishing: [2, 0, 1, 5, 3, 4, 6, 9, 8, 7] },
    { items: 5, limit: 16, finishing: [4, 3, 2, 1, 0] },
    { items: 4, limit: 1, finishing: [0, 1, 2, 3] },
    { items: 3, limit: 0, finishing: [0, 1, 2] },
  ])("$items items, at most $limit at once, results in the items' order", async ({ items, limit, finishing }) => {
    const held = heldTasks();
    const all = Array.from({ length: items }, (_, i) => i);
    const mapping = mapAtMost(all, limit, held.each);
    await held.settle();
    const room = Math.max(1, Math.min(limit, items));
    expect(held.running).toHaveLength(room);
    for (const item of finishing) {
      expect(held.running).toContain(item);
      held.finish.get(item)?.(false);
      await held.settle();
      expect(held.running.length).toBeLessThanOrEqual(room);
    }
    expect(await mapping).toEqual(all.map((i) => `done ${i}`));
    expect(held.most()).toBe(room);
  });

  it("starts nothing for no items", async () => {
    expect(await mapAtMost([], 4, () => Promise.reject(new Error("never")))).toEqual([]);
  });

  it("rejects with the first failure", async () => {
    const held = heldTasks();
    const mapping = mapAtMost([0, 1, 2], 2, held.each);
    await held.settle();
    held.finish.get(1)?.(true);
    await expect(mapping).rejects.toThrow("item 1");
  });
});
