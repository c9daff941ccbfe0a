// How long the page goes without drawing a frame: a page that holds up its
// frames for a second has stopped answering the writer.
import type { Page } from "playwright-core";

interface Watch {
  longestFrameGap: number;
}

/**
 * Starts timing the gaps between the page's frames, and gives the function
 * that answers the longest since it was last asked.
 */
export async function watchFrameGaps(page: Page): Promise<() => Promise<number>> {
  await page.evaluate(() => {
    const watch = window as unknown as Watch;
    watch.longestFrameGap = 0;
    let last = performance.now();
    const tick = (now: number) => {
      watch.longestFrameGap = Math.max(watch.longestFrameGap, now - last);
      last = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  return () =>
    page.evaluate(
      () =>
        new Promise<number>((resolve) =>
          requestAnimationFrame(() => {
            const watch = window as unknown as Watch;
            resolve(watch.longestFrameGap);
            watch.longestFrameGap = 0;
          }),
        ),
    );
}
