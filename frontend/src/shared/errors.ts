/** The text of a rejected call: backend failures arrive as their message. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
