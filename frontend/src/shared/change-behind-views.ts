// The one way files change behind the open views (a format switch; a replace,
// a restored version, an undo on a board or a merge): every open editor and
// board writes its pending change first, the backend changes the files under
// the book's documents lock held alone, and the views take the files as they
// are now before any autosave may write again.
import { liveAutosaves, type AutosaveRegistry } from "./autosave";

/**
 * Runs `change` (the backend call) between a flush of every autosave and
 * `reloadViews`, which gets its result. A write that starts meanwhile waits
 * until the views have reloaded. A failed change rejects and reloads nothing.
 */
export async function changeBehindViews<T>(
  change: () => Promise<T>,
  reloadViews: (result: T) => void,
  saves: AutosaveRegistry = liveAutosaves,
): Promise<T> {
  await saves.flush();
  return saves.holdWhile(async () => {
    const result = await change();
    reloadViews(result);
    return result;
  });
}
