import { describe, expect, it } from "vitest";
import { joinDocument } from "../../src/model/document";
import { applyEdit, type Replacement } from "../../src/model/text-edit";
import { CHANGE_REFUSED, changeBetween, changeSaver } from "../../src/editor/save-change";

describe("changeBetween", () => {
  it.each([
    { name: "nothing changed", before: "abc", after: "abc", expected: { from: 3, to: 3, insert: "" } },
    { name: "typed at the end", before: "abc", after: "abcd", expected: { from: 3, to: 3, insert: "d" } },
    { name: "typed in the middle", before: "abcd", after: "abXcd", expected: { from: 2, to: 2, insert: "X" } },
    { name: "deleted", before: "abcd", after: "ad", expected: { from: 1, to: 3, insert: "" } },
    { name: "a repeated letter doubled", before: "aa", after: "aaa", expected: { from: 2, to: 2, insert: "a" } },
    { name: "everything replaced", before: "abc", after: "xyz", expected: { from: 0, to: 3, insert: "xyz" } },
    // "😀" and "😃" share their high surrogate, "😀" and "🙀" their low one.
    { name: "pair changed in its low half", before: "a😀b", after: "a😃b", expected: { from: 1, to: 3, insert: "😃" } },
    { name: "pair changed in its high half", before: "a😀b", after: "a🙀b", expected: { from: 1, to: 3, insert: "🙀" } },
    { name: "pair typed before a pair", before: "😀", after: "😃😀", expected: { from: 0, to: 0, insert: "😃" } },
  ])("$name", ({ before, after, expected }) => {
    expect(changeBetween(before, after)).toEqual(expected);
  });

  // A long text is compared by stretches that double and then halve: a change
  // right at, before or after a stretch's edge is found to the unit.
  it.each([0, 1, 2, 3, 7, 8, 9, 255, 256, 257, 1023, 1024, 2046, 2398])("a change at %i of a long text", (at) => {
    const before = "abcdefgh".repeat(300);
    for (const [removed, insert] of [
      [0, "X"],
      [1, ""],
      [2, "YZ"],
    ] as const) {
      const after = before.slice(0, at) + insert + before.slice(at + removed);
      expect(changeBetween(before, after)).toEqual({ from: at, to: at + removed, insert });
    }
  });

  // Random edits of whole documents: applying the change to the text last
  // written gives, unit for unit, what a whole write would have written.
  it("applied to the last text always gives the new one, never splitting a pair", () => {
    const pieces = ["a", " ", "\n", "é", "😀", "😃", "🙀", "e\u0301", "# "];
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed % n;
    };
    const words = (n: number) => Array.from({ length: n }, () => pieces[random(pieces.length)]).join("");
    const atBoundary = (text: string, at: number) => {
      const unit = text.charCodeAt(at);
      return !(unit >= 0xdc00 && unit <= 0xdfff) ? at : at - 1;
    };
    for (let round = 0; round < 500; round++) {
      const body = words(random(round % 10 ? 40 : 300));
      const before = joinDocument("Title", body, round % 2 ? "md" : "txt");
      const from = atBoundary(body, random(body.length + 1));
      const to = Math.max(from, atBoundary(body, from + random(6)));
      const newBody = body.slice(0, from) + words(random(4)) + body.slice(to);
      const after = joinDocument(round % 7 ? "Title" : "Title 2", newBody, round % 2 ? "md" : "txt");
      const change = changeBetween(before, after);
      expect(applyEdit(before, change)).toBe(after);
      expect(new TextEncoder().encode(applyEdit(before, change))).toEqual(new TextEncoder().encode(after));
      for (const at of [change.from, change.to]) expect(atBoundary(before, at)).toBe(at);
    }
  });
});

// A backend holding one file. Each call takes the next outcome ("ok" once
// they run out) and the fake records it.
type Outcome = "ok" | "refuse" | "fail";
function fakeBackend(outcomes: Outcome[]) {
  let file = "";
  let stamps = 0;
  const calls: string[] = [];
  const next = () => outcomes.shift() ?? "ok";
  return {
    calls,
    file: () => file,
    writes: {
      whole: async (text: string) => {
        calls.push("whole");
        if (next() === "fail") throw new Error("disk full");
        file = text;
        return `s${++stamps}`;
      },
      change: async (stamp: string, edit: Replacement) => {
        calls.push(`change ${stamp}`);
        const outcome = next();
        if (outcome === "fail") throw new Error("gone");
        if (outcome === "refuse") return CHANGE_REFUSED;
        file = applyEdit(file, edit);
        return `s${++stamps}`;
      },
    },
  };
}

describe("changeSaver", () => {
  it.each<{ name: string; outcomes: Outcome[]; calls: string[] }>([
    { name: "first whole, then changes", outcomes: [], calls: ["whole", "change s1", "change s2"] },
    {
      name: "a refused change falls back to a whole write, and the next change starts from it",
      outcomes: ["ok", "refuse"],
      calls: ["whole", "change s1", "whole", "change s2"],
    },
    {
      name: "a failed change falls back to a whole write",
      outcomes: ["ok", "fail"],
      calls: ["whole", "change s1", "whole", "change s2"],
    },
  ])("$name", async ({ outcomes, calls }) => {
    const backend = fakeBackend(outcomes);
    const write = changeSaver(backend.writes);
    await write("# T\n\nOne");
    await write("# T\n\nOne two");
    await write("# T\n\nOne two three");
    expect(backend.calls).toEqual(calls);
    expect(backend.file()).toBe("# T\n\nOne two three");
  });

  it("after a failed whole write the next write is whole again", async () => {
    const backend = fakeBackend(["ok", "refuse", "fail"]);
    const write = changeSaver(backend.writes);
    await write("a");
    await expect(write("ab")).rejects.toThrow("disk full");
    await write("abc");
    expect(backend.calls).toEqual(["whole", "change s1", "whole", "whole"]);
    expect(backend.file()).toBe("abc");
  });
});
