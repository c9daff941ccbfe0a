// The outline board at 50 and at 500 cards (with 4 and 40 plot arcs), side by
// side in one browser: the time from choosing the section to the first frame
// showing the spine (the board draws the cards near the screen and their
// arcs), and the time of a drag-and-drop reorder: handling the drop and
// drawing the frame that shows it.
//
// Run: cd frontend && npm run bench:outline   (after `make` has built the dev server)
// Targets: 500 cards load within 10× of 50 cards, and a reorder at 500 cards
// within 2× of one at 50 (nothing grows faster than the cards; a reorder
// touches what moved).
import type { Page } from "playwright-core";
import { expect, it } from "vitest";
import { createBook, startApp } from "../e2e/support/app";

const SIZES = [50, 500] as const;
const LOAD_ROUNDS = 5;
const REORDERS = 25;
const WARM_UP = 3;

/** Story points with notes, every tenth card a scene with its file; an arc per 12 or 13 cards. */
function outlineFile(cards: number): { text: string; scenes: string[] } {
  const scenes: string[] = [];
  const nodes = Array.from({ length: cards }, (_, i) => {
    const id = `n${i}`;
    if (i % 10 === 9) {
      const file = `scene-${String(scenes.length + 1).padStart(3, "0")}.md`;
      scenes.push(file);
      return { id, kind: "scene", title: "", note: "", tag: "", tagLabel: "", file, arms: [] };
    }
    const tag = ["", "dark", "green", "orange"][i % 4];
    return { id, kind: "point", title: `Beat ${i + 1}`, note: `What happens at beat ${i + 1}.`, tag, tagLabel: tag ? "act" : "", file: "", arms: [] };
  });
  const arcs = cards / 12.5;
  const groups = Array.from({ length: arcs }, (_, a) => {
    const from = Math.floor((a * cards) / arcs);
    return { id: `g${a}`, label: `Arc ${a + 1}`, note: "", color: "green", members: [`n${from}`, `n${from + 3}`, `n${from + 7}`] };
  });
  return { text: JSON.stringify({ version: 1, outlines: [{ id: "outline-1", name: "Main Plot", nodes, groups }] }), scenes };
}

// Clicks the section and resolves, in the page, once the spine is drawn down
// to its end zone and the frame after that has run.
async function timeLoad(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const button = [...document.querySelectorAll<HTMLButtonElement>(".sidebar button")].find(
          (b) => b.textContent === "Outline",
        )!;
        const start = performance.now();
        button.click();
        const check = () => {
          const drawn = document.querySelector(".spine .card") !== null && document.querySelector(".spine .end-zone") !== null;
          if (!drawn) return requestAnimationFrame(check);
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve(performance.now() - start);
            channel.port2.postMessage(null);
          });
        };
        requestAnimationFrame(check);
      }),
  );
}

// One reorder through the page's own drag events: the second card onto the
// connector above a card further down, within the first screens drawn. Timed: handling the drop, plus drawing
// the next frame (from its animation callbacks until after it is drawn), so
// that the wait for the display's next frame does not count.
async function timeReorder(page: Page, to: number): Promise<number> {
  return page.evaluate(
    (to) =>
      new Promise<number>((resolve) => {
        const items = document.querySelectorAll(".spine .outline-item");
        const card = items[1]!.querySelector(".card")!;
        const connector = items[to]!.querySelector(".connector")!;
        const transfer = new DataTransfer();
        const fire = (target: Element, type: string) =>
          target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer, clientX: 10, clientY: 10 }));
        fire(card, "dragstart");
        // Let the board see the drag start before the pointer moves on.
        setTimeout(() => {
          fire(connector, "dragenter");
          fire(connector, "dragover");
          setTimeout(() => {
            const start = performance.now();
            fire(connector, "drop");
            fire(card, "dragend");
            // The board renders in a microtask after the event; this one runs after it.
            queueMicrotask(() => {
              const handled = performance.now() - start;
              requestAnimationFrame(() => {
                const frame = performance.now();
                const channel = new MessageChannel();
                channel.port1.onmessage = () => resolve(handled + performance.now() - frame);
                channel.port2.postMessage(null);
              });
            });
          }, 30);
        }, 30);
      }),
    to,
  );
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

it("loads and reorders an outline of 50 and of 500 cards", async () => {
  const app = await startApp();
  const { page } = app;
  await page.setViewportSize({ width: 1400, height: 900 });
  const book = await createBook(app, "Long Outline");
  const files = Object.fromEntries(SIZES.map((size) => [size, outlineFile(size)]));
  for (const file of files[500]!.scenes) {
    await app.call("WriteScene", book, file, `# ${file}\n\nA few words of the scene.`);
  }

  const loads: Record<number, number[]> = { 50: [], 500: [] };
  const reorders: Record<number, number[]> = { 50: [], 500: [] };
  for (let round = 0; round < LOAD_ROUNDS; round++) {
    for (const size of SIZES) {
      await page.locator(".sidebar").getByRole("button", { name: "Manuscript" }).click();
      await app.call("WriteOutline", book, files[size]!.text);
      loads[size]!.push(await timeLoad(page));
      if (round === 0) {
        for (let i = 0; i < WARM_UP + REORDERS; i++) {
          const time = await timeReorder(page, 4 + (i % 5) * 2);
          if (i >= WARM_UP) reorders[size]!.push(time);
          await page.waitForTimeout(50);
        }
        // Let the autosave write the new order before the file is replaced.
        await page.locator(".outline-status", { hasText: "Saved" }).waitFor();
        // The drops moved cards: the outline still holds every card, in a new order.
        const saved = JSON.parse((await app.call("ReadOutline", book)) as string) as { outlines: { nodes: { id: string }[] }[] };
        const order = saved.outlines[0]!.nodes.map((node) => node.id);
        expect(order).toHaveLength(size);
        expect(order).not.toEqual(order.map((_, i) => `n${i}`));
      }
    }
  }
  const [load50, load500, move50, move500] = [median(loads[50]!), median(loads[500]!), median(reorders[50]!), median(reorders[500]!)];
  const ms = (n: number) => `${n.toFixed(1)} ms`;
  console.log(`\noutline board, medians (${LOAD_ROUNDS} loads, ${REORDERS} reorders each)`);
  console.log(`load and first paint:  50 cards ${ms(load50)}   500 cards ${ms(load500)}   ratio ${(load500 / load50).toFixed(2)} (target ≤ 10)`);
  console.log(`reorder, work of drop and frame: 50 cards ${ms(move50)}   500 cards ${ms(move500)}   ratio ${(move500 / move50).toFixed(2)} (target ≤ 2)`);
  await app.close();
});
