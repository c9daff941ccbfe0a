// Frame times of the atlas while the writer zooms with the wheel and pans,
// on a 4000 × 3000 map holding 1,000 pins and 100 territories, beside the
// same sequences on the same image without markers, in the same browser and
// run, so that the machine's own speed cancels out of the ratio.
//
// Run: cd frontend && npm run bench:atlas   (after `make` has built the dev server;
// FLOOR=1 adds the engine's floor for a layer redrawn on each wheel step)
// A step's time runs from its input event to the first task after the next
// frame. Target: the 95th percentile with markers within 1.5 × the bare map's.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { it } from "vitest";
import { createBook, startApp } from "../e2e/support/app";
import { makePng } from "../e2e/support/png";

const WIDTH = 4000;
const HEIGHT = 3000;
const PINS = 1000;
const TERRITORIES = 100;
const WHEEL_STEPS = 40;
const PAN_STEPS = 80;
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const WARM_UP = 5;
/** FLOOR=1 adds the engine's floor for a layer redrawn on each wheel step (see addFloorLayer). */
const FLOOR = process.env.FLOOR === "1";

// A fixed sequence, so that both maps and every run see the same markers.
function seeded(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function markers() {
  const random = seeded(7);
  const kinds = ["city", "town", "landmark", "battle"];
  const pins = Array.from({ length: PINS }, (_, i) => ({
    id: `p${i}`,
    x: random(),
    y: random(),
    type: kinds[i % 4],
    label: i % 3 === 0 ? "" : `Place ${i}`,
    entryId: "",
  }));
  const colors = ["#c97a6a", "#b37b22", "#6a8ec9", "#7faa6a", "#9b6ac9", "#c2c26a"];
  const regions = Array.from({ length: TERRITORIES }, (_, i) => {
    const cx = random();
    const cy = random();
    const radius = 0.02 + random() * 0.08;
    const points = Array.from({ length: 12 }, (_, k) => {
      const angle = (k / 12) * 2 * Math.PI;
      const r = radius * (0.7 + random() * 0.6);
      return { x: Math.min(1, Math.max(0, cx + r * Math.cos(angle))), y: Math.min(1, Math.max(0, cy + r * Math.sin(angle))) };
    });
    return { id: `r${i}`, points, label: i % 2 ? `Realm ${i}` : "", color: colors[i % colors.length], entryId: "" };
  });
  return { pins, regions };
}

// Hills and a coast, so the image is not one flat colour.
function mapImage(): Buffer {
  return makePng(WIDTH, HEIGHT, (x, y) => {
    const land = Math.sin(x / 260) * 300 + Math.cos(y / 190) * 240 + (x + y) / 3 > 1400;
    const shade = ((x >> 5) + (y >> 5)) % 2 ? 12 : 0;
    return land ? [110 + shade, 140 + shade, 80] : [40, 70 + shade, 110 + shade];
  });
}

// Records, for each wheel or pointer move over the viewport, the time to the
// first task after the next frame.
async function watchSteps(page: Page): Promise<void> {
  await page.evaluate(() => {
    const times: number[] = [];
    (window as unknown as { stepTimes: number[] }).stepTimes = times;
    const viewport = document.querySelector(".atlas-viewport")!;
    const watch = (event: Event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => times.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    };
    viewport.addEventListener("wheel", watch, { capture: true });
    viewport.addEventListener("pointermove", watch, { capture: true });
  });
}

async function takeTimes(page: Page): Promise<number[]> {
  return page.evaluate(() => {
    const held = window as unknown as { stepTimes: number[] };
    return held.stepTimes.splice(0);
  });
}

async function centre(page: Page): Promise<{ x: number; y: number }> {
  const box = (await page.locator(".atlas-viewport").boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function wheelSequence(page: Page): Promise<number[]> {
  const { x, y } = await centre(page);
  await page.mouse.move(x + 40, y + 30);
  await takeTimes(page);
  for (const delta of [-100, 100]) {
    for (let i = 0; i < WHEEL_STEPS; i++) {
      await page.mouse.wheel(0, delta);
      await page.waitForTimeout(25);
    }
  }
  await page.waitForTimeout(100);
  return (await takeTimes(page)).slice(WARM_UP);
}

async function panSequence(page: Page): Promise<number[]> {
  const { x, y } = await centre(page);
  await page.mouse.move(x, y);
  await takeTimes(page);
  await page.mouse.down();
  for (let i = 1; i <= PAN_STEPS; i++) {
    const phase = (i / PAN_STEPS) * 2 * Math.PI;
    await page.mouse.move(x + 250 * Math.sin(phase), y + 150 * Math.sin(2 * phase));
    await page.waitForTimeout(16);
  }
  await page.mouse.up();
  await page.waitForTimeout(100);
  return (await takeTimes(page)).slice(WARM_UP);
}

async function showMap(page: Page, name: string): Promise<void> {
  await page.locator(".atlas-maps").getByRole("button", { name, exact: true }).click();
  await page.locator(".atlas-image").waitFor();
  await page.waitForTimeout(300);
  await page.getByTitle("Fit to view").click();
  await watchSteps(page);
}

// The engine's floor for a layer redrawn on every wheel step, to read the
// markers' cost against: the bare map under one more canvas of the marker
// layer's size that each frame clears and then fills with one full-size copy
// of a picture, or with a pin-sized picture at each of the 1,000 pins' places
// in the view of the moment.
type Floor = "one copy" | "1,000 copies";

async function addFloorLayer(page: Page, floor: Floor, pins: { x: number; y: number }[]): Promise<void> {
  await page.evaluate(
    ({ floor, pins, width, height }) => {
      const viewport = document.querySelector<HTMLElement>(".atlas-viewport")!;
      const box = document.querySelector<HTMLElement>(".atlas-canvas")!;
      const layer = document.createElement("canvas");
      layer.className = "atlas-markers";
      viewport.append(layer);
      const margin = 256;
      const size = { width: viewport.clientWidth + 2 * margin, height: viewport.clientHeight + 2 * margin };
      const scale = window.devicePixelRatio || 1;
      const picture = (w: number, h: number) => {
        const canvas = document.createElement("canvas");
        canvas.width = Math.round(w * scale);
        canvas.height = Math.round(h * scale);
        const draw = canvas.getContext("2d")!;
        draw.scale(scale, scale);
        return { canvas, draw };
      };
      const pin = picture(64, 20);
      pin.draw.fillStyle = "rgba(17, 17, 19, 0.85)";
      pin.draw.beginPath();
      pin.draw.roundRect(0.5, 0.5, 63, 19, 9.5);
      pin.draw.fill();
      pin.draw.fillStyle = "#d8d5ce";
      pin.draw.font = "12px sans-serif";
      pin.draw.fillText("Place 000", 16, 14);
      const full = picture(size.width, size.height);
      for (let i = 0; i < pins.length; i++) {
        full.draw.drawImage(pin.canvas, (i * 37) % size.width, (i * 53) % size.height, 64, 20);
      }
      layer.width = Math.round(size.width * scale);
      layer.height = Math.round(size.height * scale);
      const draw = layer.getContext("2d")!;
      draw.scale(scale, scale);
      let frame = 0;
      const paint = () => {
        frame = 0;
        draw.clearRect(0, 0, size.width, size.height);
        if (floor === "one copy") {
          draw.drawImage(full.canvas, 0, 0, size.width, size.height);
          return;
        }
        const [x, y, zoom] = (/translate\(([-\d.e]+)px, ([-\d.e]+)px\) scale\(([-\d.e]+)\)/.exec(box.style.transform) ?? [])
          .slice(1)
          .map(Number);
        for (const at of pins) {
          const left = Math.round((margin + x! + at.x * width * zoom! - 32) * scale) / scale;
          const top = Math.round((margin + y! + at.y * height * zoom! - 20) * scale) / scale;
          const shown = left < size.width && top < size.height && left > -64 && top > -20;
          if (shown) draw.drawImage(pin.canvas, left, top, 64, 20);
        }
      };
      viewport.addEventListener("wheel", () => (frame ||= requestAnimationFrame(paint)));
    },
    { floor, pins, width: WIDTH, height: HEIGHT },
  );
}

function summary(times: number[]): { median: number; p95: number } {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
  return { median: at(0.5), p95: at(0.95) };
}

it("atlas pan and wheel zoom with 1,000 pins and 100 territories, beside the bare map", async () => {
  const app = await startApp();
  const { page } = app;
  await page.setViewportSize({ width: 1280, height: 800 });
  const book = await createBook(app, "Big Atlas");
  mkdirSync(join(book, "worldbuilding", "maps"), { recursive: true });
  writeFileSync(join(book, "worldbuilding", "maps", "map-world.png"), mapImage());
  const marked = markers();
  const atlas = {
    version: 1,
    maps: [
      { id: "bare", name: "Bare", mapImage: "map-world.png", pins: [], regions: [] },
      { id: "marked", name: "Marked", mapImage: "map-world.png", ...marked },
    ],
  };
  await app.call("WriteAtlas", book, JSON.stringify(atlas, null, 2) + "\n");
  await page.locator(".sidebar").getByRole("button", { name: "World Building" }).click();
  await page.getByRole("button", { name: "Atlas" }).click();
  await page.locator(".atlas-image").waitFor();

  const rows: Record<string, number[]> = {};
  const add = (name: string, times: number[]) => (rows[name] = [...(rows[name] ?? []), ...times]);
  // Alternating, so that both maps meet the machine in the same moods.
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of ["Bare", "Marked"]) {
      await showMap(page, name);
      add(`${name.toLowerCase()}, wheel zoom`, await wheelSequence(page));
      await page.getByTitle("Fit to view").click();
      add(`${name.toLowerCase()}, pan`, await panSequence(page));
      await page.getByTitle("Zoom in").click();
      await page.getByTitle("Zoom in").click();
      await page.getByTitle("Zoom in").click();
      add(`${name.toLowerCase()}, pan zoomed in`, await panSequence(page));
    }
    if (!FLOOR) continue;
    for (const floor of ["one copy", "1,000 copies"] as const) {
      await showMap(page, "Bare");
      await addFloorLayer(page, floor, marked.pins);
      add(`floor, ${floor}, wheel zoom`, await wheelSequence(page));
    }
  }
  await app.call("ReadAtlas", book);

  const ms = (n: number) => n.toFixed(1).padStart(7);
  console.log(`\n${WIDTH} × ${HEIGHT} map, ${PINS} pins and ${TERRITORIES} territories vs none; ms from input to next frame`);
  console.log(`${"".padEnd(34)} steps  median     p95`);
  for (const [name, times] of Object.entries(rows)) {
    const { median, p95 } = summary(times);
    console.log(`${name.padEnd(34)} ${String(times.length).padStart(5)} ${ms(median)} ${ms(p95)}`);
  }
  const ratio = (name: string, bare: string) => (summary(rows[name] ?? []).p95 / summary(rows[bare] ?? []).p95).toFixed(2);
  for (const sequence of ["wheel zoom", "pan", "pan zoomed in"]) {
    console.log(`p95 ratio, ${sequence}: ${ratio(`marked, ${sequence}`, `bare, ${sequence}`)} (target ≤ 1.5)`);
  }
  if (FLOOR) {
    for (const floor of ["one copy", "1,000 copies"]) {
      console.log(`p95 ratio, floor, ${floor}, wheel zoom: ${ratio(`floor, ${floor}, wheel zoom`, "bare, wheel zoom")}`);
    }
  }
  await app.close();
});
