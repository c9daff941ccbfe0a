// Runs tasks one after another. Writes that read, change and rewrite the same
// file (the manuscript's order.json) go through one queue so that none of them
// works from a copy another one is about to replace.
export type SerialQueue = <T>(task: () => Promise<T>) => Promise<T>;

export function serialQueue(): SerialQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(task: () => Promise<T>): Promise<T> => {
    const run = tail.then(task, task);
    tail = run.catch(() => undefined);
    return run;
  };
}
