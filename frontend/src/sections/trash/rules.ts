// What the trash list shows for an entry, apart from the view.

import type { TrashItem } from "../../bridge/records";
import { isItemKind } from "../../model/kinds";
import { isFileKind, kindLabel } from "../../model/trash-records";

export const NEWER_KIND_MESSAGE = "This item comes from a newer version of Oakscribe and can't be put back here";

/**
 * How an entry goes back: a file by the backend alone, a board item into its
 * board; a kind this version does not know stays in the trash untouched.
 */
export function restoreWay(kind: string): "file" | "board" | "unknown" {
  if (isFileKind(kind)) return "file";
  return isItemKind(kind) ? "board" : "unknown";
}

/**
 * When an entry was deleted: the time of day when that was today (local
 * time), else the abbreviated month and day; nothing for an unreadable stamp.
 */
export function trashDate(deletedAt: string, now: Date = new Date(), locale?: string): string {
  const when = new Date(deletedAt);
  if (deletedAt.trim() === "" || Number.isNaN(when.getTime())) return "";
  const today =
    when.getFullYear() === now.getFullYear() && when.getMonth() === now.getMonth() && when.getDate() === now.getDate();
  return today
    ? when.toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit" })
    : when.toLocaleDateString(locale, { month: "short", day: "numeric" });
}

/** The grey line of a row: label, then file name and date when there are any. */
export function trashDetails(item: Pick<TrashItem, "kind" | "filename" | "deletedAt">, now?: Date, locale?: string): string {
  return [kindLabel(item.kind), item.filename, trashDate(item.deletedAt, now, locale)]
    .filter((part) => part !== "")
    .join(" · ");
}

/** "Permanently delete 3 items?" */
export function emptyTrashQuestion(count: number): string {
  return `Permanently delete ${count} item${count === 1 ? "" : "s"}?`;
}
