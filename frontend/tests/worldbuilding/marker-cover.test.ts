import { describe, expect, it } from "vitest";
import { seenBoxes } from "../../src/sections/worldbuilding/marker-cover";

const pin = (left: number, top: number, width = 80) => ({ left, top, width, height: 20 });

describe("seenBoxes", () => {
  // Two pins a row apart cover a pin's whole height with their solid middles.
  const band = [pin(0, 4, 140), pin(0, 16, 140)];
  it.each([
    { name: "nothing", boxes: [], seen: [] },
    { name: "one pin", boxes: [pin(10, 10)], seen: [true] },
    { name: "a pin under one band of wide pins", boxes: [pin(40, 10, 40), ...band], seen: [true, true, true] },
    { name: "a pin under two bands", boxes: [pin(40, 10, 40), ...band, ...band], seen: [false, true, true, true, true] },
    { name: "a pin reaching past the bands' solid middles", boxes: [pin(0, 10, 40), ...band, ...band], seen: [true, true, true, true, true] },
    { name: "a pin over two bands", boxes: [...band, ...band, pin(40, 10, 40)], seen: [true, true, true, true, true] },
    { name: "a pin under the very same pins", boxes: [pin(10, 10), pin(10, 10), pin(10, 10)], seen: [true, true, true] },
    { name: "pins far apart at negative places", boxes: [pin(-300, -50), pin(500, 400)], seen: [true, true] },
  ])("$name", ({ boxes, seen }) => {
    expect(seenBoxes(boxes)).toEqual(seen);
  });
});
