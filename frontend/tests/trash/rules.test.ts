import { describe, expect, it } from "vitest";
import { emptyTrashQuestion, restoreWay, trashDate, trashDetails } from "../../src/sections/trash/rules";

describe("trashDate", () => {
  const now = new Date(2026, 11, 15, 18, 30);
  const local = (...parts: [number, number, number, number, number]) => new Date(...parts).toISOString();
  it.each([
    { name: "today: the time", deletedAt: local(2026, 11, 15, 9, 5), locale: "en-GB", expected: "9:05" },
    { name: "today in US English", deletedAt: local(2026, 11, 15, 14, 7), locale: "en-US", expected: "2:07 PM" },
    { name: "yesterday: month and day", deletedAt: local(2026, 11, 14, 23, 59), locale: "en-US", expected: "Dec 14" },
    { name: "another year", deletedAt: local(2025, 11, 15, 10, 0), locale: "en-GB", expected: "15 Dec" },
    { name: "German", deletedAt: local(2026, 2, 3, 10, 0), locale: "de-DE", expected: "3. März" },
    { name: "unreadable", deletedAt: "yesterday-ish", locale: "en-US", expected: "" },
    { name: "empty", deletedAt: "", locale: "en-US", expected: "" },
  ])("$name", ({ deletedAt, locale, expected }) => {
    expect(trashDate(deletedAt, now, locale).replace(/\u202f/g, " ")).toBe(expected);
  });
});

describe("trash rows", () => {
  const now = new Date(2026, 11, 15, 18, 30);
  it.each([
    { item: { kind: "chapter", filename: "chapter-01.md", deletedAt: "2026-12-01T10:00:00Z" }, expected: "chapter · chapter-01.md · Dec 1" },
    { item: { kind: "note", filename: "", deletedAt: "2026-12-01T10:00:00Z" }, expected: "sticky note · Dec 1" },
    { item: { kind: "pin", filename: "", deletedAt: "garbage" }, expected: "map pin" },
  ])("$expected", ({ item, expected }) => {
    expect(trashDetails(item, now, "en-US")).toBe(expected);
  });

  it.each([
    { count: 1, expected: "Permanently delete 1 item?" },
    { count: 0, expected: "Permanently delete 0 items?" },
    { count: 3, expected: "Permanently delete 3 items?" },
  ])("$count", ({ count, expected }) => {
    expect(emptyTrashQuestion(count)).toBe(expected);
  });
});

describe("restoreWay", () => {
  it.each([
    { kind: "chapter", way: "file" },
    { kind: "codex", way: "file" },
    { kind: "recovered", way: "file" },
    { kind: "note", way: "board" },
    { kind: "part", way: "board" },
    { kind: "evil-future-kind", way: "unknown" },
    { kind: "toString", way: "unknown" },
    { kind: "", way: "unknown" },
  ])("$kind: $way", ({ kind, way }) => {
    expect(restoreWay(kind)).toBe(way);
  });
});
