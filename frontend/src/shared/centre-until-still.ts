// Putting something in the middle of its scrolling area while the layout
// around it is still changing: cards or lines near it laid out for the first
// time take their real heights and push it away. A smooth scroll would stop
// short (its goal is fixed when it starts), and so would a single one.

/** It has settled once it stood still this many frames running. */
const STILL_FRAMES = 5;
/** Longer than this, the layout is taken to be done. */
const SETTLE_MS = 3000;
const WRITER_MOVES = ["wheel", "pointerdown", "keydown"] as const;

/**
 * Runs `centre` at once and again every frame until what it centres stands
 * still; `centre` scrolls and gives the thing's top on screen afterwards, or
 * null when it is gone. The writer's own wheel, click or key ends it early.
 * Returns what stops it.
 */
export function centreUntilStill(centre: () => number | null): () => void {
  let frame = 0;
  let still = 0;
  let lastTop = NaN;
  const started = performance.now();
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const type of WRITER_MOVES) window.removeEventListener(type, stop, true);
  };
  const step = () => {
    const top = centre();
    if (top === null) return stop();
    still = Math.abs(top - lastTop) < 0.5 ? still + 1 : 0;
    lastTop = top;
    if (still >= STILL_FRAMES || performance.now() - started > SETTLE_MS) return stop();
    frame = requestAnimationFrame(step);
  };
  for (const type of WRITER_MOVES) window.addEventListener(type, stop, true);
  step();
  return stop;
}
