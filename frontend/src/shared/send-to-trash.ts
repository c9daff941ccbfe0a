import { api } from "../bridge";
import type { ItemKind } from "../model/kinds";
import type { TrashPayload } from "../model/trash-payload";

/**
 * Hands a removed board item to the trash. Callers remove the item from their
 * board whether or not this succeeds, so they ignore its failure.
 */
export async function sendToTrash(projectPath: string, kind: ItemKind, title: string, payload: TrashPayload): Promise<void> {
  await api.DeleteItem(projectPath, kind, title, JSON.stringify(payload));
}
