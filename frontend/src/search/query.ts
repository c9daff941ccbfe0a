// What the panel sends as a query, and the options it keeps while the app runs.

import { trimSpace } from "../model/document";
import { defaultSearchOptions, type SearchOptions } from "../model/find";

/** A blank query shows the hint and asks the backend nothing. */
export function isBlankQuery(query: string): boolean {
  return trimSpace(query) === "";
}

// The switches stay as the writer left them until the app ends.
let optionsInUse: SearchOptions = defaultSearchOptions;

export function rememberedOptions(): SearchOptions {
  return optionsInUse;
}

export function rememberOptions(options: SearchOptions): void {
  optionsInUse = options;
}
