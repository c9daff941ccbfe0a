// Work on many items with only a few in progress at once: a book of 100,000
// chapters is read a few files at a time, never all together.

/**
 * Each item through `each`, at most `limit` at once, the next starting as
 * one ends; the results in the items' order. The first failure rejects.
 */
export async function mapAtMost<I, R>(items: readonly I[], limit: number, each: (item: I) => Promise<R>): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const at = next++;
      results[at] = await each(items[at] as I);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker));
  return results;
}
