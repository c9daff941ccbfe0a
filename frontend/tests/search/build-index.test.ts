import { describe, expect, it } from "vitest";
import { READS_AT_ONCE, buildSearchIndex, type IndexApi } from "../../src/search/build-index";

const project = { path: "/book", meta: { manuscriptFormat: "" } } as Parameters<typeof buildSearchIndex>[1];

describe("buildSearchIndex", () => {
  it("reads in two parallel waves and counts every failure as missing content", async () => {
    const started: string[] = [];
    const pending: (() => void)[] = [];
    // Each call waits until the test lets the whole wave go, so a call made
    // one after another would never see the next one start.
    const held = <T,>(name: string, answer: () => T): Promise<T> => {
      started.push(name);
      return new Promise<T>((resolve, reject) =>
        pending.push(() => {
          try {
            resolve(answer());
          } catch (error) {
            reject(error);
          }
        }),
      );
    };
    const fail = (): never => {
      throw new Error("unreadable");
    };
    const api: IndexApi = {
      ListChapters: () => held("ListChapters", () => [{ filename: "c1.md", title: "One", wordCount: 1 }, { filename: "c2.md", title: "Two", wordCount: 1 }]),
      ListScenes: () => held("ListScenes", fail),
      ReadOutline: () => held("ReadOutline", fail),
      ListCharacters: () => held("ListCharacters", () => ["character-01.json"]),
      ListCodexEntries: () => held("ListCodexEntries", () => []),
      ReadAtlas: () => held("ReadAtlas", () => ""),
      ReadNoteBoard: () => held("ReadNoteBoard", () => JSON.stringify({ notes: [{ id: "n", text: "storm" }] })),
      ReadChapter: (_, name) => held(`ReadChapter ${name}`, () => (name === "c1.md" ? "# One\n\nstorm" : fail())),
      ReadScene: (_, name) => held(`ReadScene ${name}`, () => ""),
      ReadCharacter: (_, name) => held(`ReadCharacter ${name}`, fail),
      ReadCodexEntry: (_, name) => held(`ReadCodexEntry ${name}`, () => ""),
    };
    const building = buildSearchIndex(api, project);
    const release = async () => {
      for (const go of pending.splice(0)) go();
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    expect(started).toHaveLength(7);
    await release();
    expect(started.slice(7)).toEqual(["ReadChapter c1.md", "ReadChapter c2.md", "ReadCharacter character-01.json"]);
    await release();
    const records = await building;
    expect(records.map((r) => [r.focusTarget, r.title, r.fields.length])).toEqual([
      ["chapter:c1.md", "One", 2],
      ["chapter:c2.md", "Two", 0],
      ["character-01.json", "character-01", 0],
      ["n", "storm", 1],
    ]);
  });

  it("reads a book of many chapters a few files at a time, and keeps each chapter's record", async () => {
    const chapters = Array.from({ length: 5 * READS_AT_ONCE }, (_, i) => ({ filename: `c${i}.md`, title: `C${i}`, wordCount: 1 }));
    let reading = 0;
    let most = 0;
    const read = async (name: string) => {
      most = Math.max(most, ++reading);
      await new Promise((resolve) => setTimeout(resolve, 0));
      reading--;
      return `# ${name}\n\nstorm`;
    };
    const none = () => Promise.resolve([]);
    const api: IndexApi = {
      ListChapters: () => Promise.resolve(chapters),
      ListScenes: none,
      ReadOutline: () => Promise.resolve(""),
      ListCharacters: () => Promise.resolve(["a.json", "b.json"]),
      ListCodexEntries: none,
      ReadAtlas: () => Promise.resolve(""),
      ReadNoteBoard: () => Promise.resolve(""),
      ReadChapter: (_, name) => read(name),
      ReadScene: (_, name) => read(name),
      ReadCharacter: (_, name) => read(name).then(() => JSON.stringify({ name })),
      ReadCodexEntry: (_, name) => read(name),
    };
    const records = await buildSearchIndex(api, project);
    expect(most).toBe(READS_AT_ONCE);
    expect(records.map((r) => r.title)).toEqual([...chapters.map((c) => c.filename), "a.json", "b.json"]);
  });
});
