/** The text of a failed call, as the backend worded it. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
