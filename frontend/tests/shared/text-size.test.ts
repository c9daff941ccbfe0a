import { describe, expect, it } from "vitest";
import { parseTextScale, stepTextScale } from "../../src/shared/text-size";

describe("parseTextScale", () => {
  it.each([
    { stored: null, expected: 1 },
    { stored: "", expected: 1 },
    { stored: "1.05", expected: 1 },
    { stored: "large", expected: 1 },
    { stored: "1.45", expected: 1.45 },
    { stored: "0.85", expected: 0.85 },
    { stored: "1.75", expected: 1.75 },
    { stored: "2", expected: 1 },
  ])("stored $stored is $expected", ({ stored, expected }) => {
    expect(parseTextScale(stored)).toBe(expected);
  });
});

describe("stepTextScale", () => {
  it.each([
    { current: 1, delta: 1, expected: 1.1 },
    { current: 1, delta: -1, expected: 0.9 },
    { current: 1.3, delta: 1, expected: 1.45 },
    { current: 1.75, delta: 1, expected: 1.75 },
    { current: 0.85, delta: -1, expected: 0.85 },
    { current: 1.05, delta: 1, expected: 1.1 },
    { current: 1.05, delta: -1, expected: 0.9 },
  ])("$current by $delta is $expected", ({ current, delta, expected }) => {
    expect(stepTextScale(current, delta)).toBe(expected);
  });
});
