// worldbuilding/atlas.json: the maps with their pins and territories.

import { insertAtlasItem, parseAtlasFile, serializeAtlas, type Atlas } from "../atlas";
import type { TrashPayload } from "../trash-payload";
import { boardKind } from "./kind";
import { boardKindEntry } from "./table";

interface Ops {
  ReadAtlas(path: string): Promise<string>;
  WriteAtlas(path: string, content: string): Promise<unknown>;
}

const insert =
  (kind: "map" | "pin" | "region") =>
  (atlas: Atlas, payload: TrashPayload): Atlas => {
    const restored = insertAtlasItem(atlas, kind, payload);
    if (!restored.ok) throw new Error(restored.error);
    return restored.atlas;
  };

export const atlasKind = boardKind({
  entry: boardKindEntry("atlas"),
  parse: parseAtlasFile,
  serialize: serializeAtlas,
  trash: {
    load: async (api: Ops, path: string) => parseAtlasFile(await api.ReadAtlas(path)),
    save: (api: Ops, path: string, _parent: string, atlas: Atlas) => api.WriteAtlas(path, serializeAtlas(atlas)),
    fileShape: (atlas) => atlas,
    items: {
      map: { label: "map", glyph: "🗺", insert: insert("map") },
      pin: { label: "map pin", glyph: "⬤", insert: insert("pin") },
      region: { label: "territory", glyph: "◇", insert: insert("region") },
    },
  },
});
