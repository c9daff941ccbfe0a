import { describe, expect, it } from "vitest";
import { sectionKeys } from "../../src/model/sections";
import { sectionEntry, sections } from "../../src/shell/sections";

describe("the section table", () => {
  it("has one entry per section key, navigation first", () => {
    expect(sections.map((entry) => entry.key)).toEqual([...sectionKeys]);
    const places = sections.map((entry) => entry.place);
    expect(places.lastIndexOf("navigation")).toBeLessThan(places.indexOf("footer"));
  });

  it("finds each entry by its key", () => {
    for (const key of sectionKeys) expect(sectionEntry(key).key).toBe(key);
  });

  it("gives the manuscript Escape, which ends focus mode", () => {
    expect(sectionEntry("manuscript").keys).toContainEqual({ key: "Escape", action: "end-focus-mode" });
  });
});
