import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { BOARD_ITEM_CAP, cutAtItemCap } from "../../src/model/item-cap";

interface CutCase {
  name: string;
  text: string;
  cap: number;
  cut: string;
  partial: boolean;
}

// The same table the backend's tests read, so both sides cut alike.
const cases = JSON.parse(
  readFileSync(fileURLToPath(new URL("../../../tests/cases/item_cap.json", import.meta.url)), "utf8"),
) as { boardItemCap: number; cut: CutCase[] };

describe("cutAtItemCap keeps the first items of any list and closes what is open", () => {
  it("caps where the backend does", () => {
    expect(BOARD_ITEM_CAP).toBe(cases.boardItemCap);
  });

  it.each(cases.cut)("$name", ({ text, cap, cut, partial }) => {
    const capped = cutAtItemCap(text, cap);
    expect(capped).toEqual({ text: cut, partial });
    if (partial && text.startsWith("{")) expect(() => JSON.parse(capped.text)).not.toThrow();
  });

  it("a vast file gives its first items only", () => {
    const vast = `{"notes":[${'{"id":"n"},'.repeat(1_000_000)}{"id":"last"}]}`;
    const cut = cutAtItemCap(vast, 3);
    expect(JSON.parse(cut.text)).toEqual({ notes: [{ id: "n" }, { id: "n" }, { id: "n" }] });
  });
});
