// worldbuilding/codex/*.json: one file per codex entry. Entries go to the
// trash whole, as documents, so no item of theirs goes back on its own.

import { parseCodexEntryFile, serializeCodexEntry } from "../codex-entry";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

export const codexKind = boardKind({
  entry: boardKindEntry("codex"),
  parse: parseCodexEntryFile,
  serialize: serializeCodexEntry,
  documentGlyph: "❡",
});
