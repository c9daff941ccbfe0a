import { api } from "../bridge";
import type { ItemKind, TrashPayload } from "../model/trash-records";

/**
 * Hands a removed board item to the trash. Callers remove the item from their
 * board whether or not this succeeds, so they ignore its failure.
 */
export async function sendToTrash(projectPath: string, kind: ItemKind, title: string, payload: TrashPayload): Promise<void> {
  await api.DeleteItem(projectPath, kind, title, JSON.stringify(payload));
}

/**
 * Hands a board item that came back from the trash straight back to it, with
 * the payload exactly as it was stored, so that an item that cannot go back
 * into its board is not lost.
 */
export async function sendBackToTrash(projectPath: string, kind: ItemKind, title: string, storedPayload: string): Promise<void> {
  await api.DeleteItem(projectPath, kind, title, storedPayload);
}
