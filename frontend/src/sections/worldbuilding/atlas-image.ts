// Where a map's image comes from: an address the backend serves below the
// page's own origin, so that an image of tens of megabytes loads as an image
// and never passes through the bridge as text.

import { wellFormed } from "../../bridge/transport";

/** What the atlas says when a map's image cannot be shown, and why. */
export function mapImageFailure(reason: string): string {
  return `Could not load the map image: ${reason}`;
}

export const NOT_AN_IMAGE = mapImageFailure("the file is not an image Oakscribe can show");

/** The address of a book's stored map image. */
export function mapImageAddress(project: string, name: string): string {
  const query = (text: string) => encodeURIComponent(wellFormed(text));
  return `/api/map-image?project=${query(project)}&name=${query(name)}`;
}

/** The backend's reason for refusing an image, from its answer: a JSON {"error"} body. */
export function refusalMessage(status: number, body: string): string {
  let reason = `the backend answered ${status}`;
  try {
    const parsed: unknown = JSON.parse(body);
    const error = typeof parsed === "object" && parsed !== null ? (parsed as { error?: unknown }).error : undefined;
    if (typeof error === "string" && error !== "") reason = error;
  } catch {
    // Not the backend's own answer: its status says enough.
  }
  return mapImageFailure(reason);
}
