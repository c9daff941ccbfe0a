import { describe, expect, it } from "vitest";
import { newId } from "../../src/model/ids";

describe("newId", () => {
  it("writes the time in base 36, a hyphen and up to six random base-36 characters", () => {
    expect(newId(1700000000000, 0.5)).toBe(`${(1700000000000).toString(36)}-i`);
    expect(newId(0, 0.123456789)).toMatch(/^0-[0-9a-z]{6}$/);
    expect(newId(1, 0)).toBe("1-");
  });

  it("differs between items made in the same millisecond", () => {
    const ids = new Set(Array.from({ length: 200 }, () => newId(1700000000000)));
    expect(ids.size).toBeGreaterThan(195);
    for (const id of ids) expect(id).toMatch(/^[0-9a-z]+-[0-9a-z]{0,6}$/);
  });
});
