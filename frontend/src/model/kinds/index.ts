// Every board kind. The trash and restore find a kind here; nothing else
// names the kinds.

import type { BoardKind, TrashPart, TrashedItem } from "./kind";
import type { BoardKindEntry } from "./table";
import { atlasKind } from "./atlas";
import { characterKind } from "./character";
import { codexKind } from "./codex";
import { manuscriptOrderKind } from "./manuscript-order";
import { noteBoardKind } from "./note-board";
import { outlineKind } from "./outline";

export const boardKinds = [outlineKind, characterKind, codexKind, atlasKind, noteBoardKind, manuscriptOrderKind] as const;

type AnyKind = (typeof boardKinds)[number];

type ItemsOf<K> = K extends BoardKind<infer _Board, infer _Ops, infer Item> ? Item : never;
/** The kinds of board items that go to the trash one by one. */
export type ItemKind = ItemsOf<AnyKind>;

type Intersection<U> = (U extends unknown ? (from: U) => void : never) extends (from: infer I) => void ? I : never;
type TrashOpsOf<K> = K extends BoardKind<infer _Board, infer Ops, infer _Item> ? Ops : never;
/** The operations putting any item back needs. */
export type RestoreOps = Intersection<TrashOpsOf<AnyKind>>;

// Seen from outside, each kind is a board of its own that only it looks into.
type Opaque = BoardKind<unknown, RestoreOps, ItemKind>;
const kinds: readonly Opaque[] = boardKinds as readonly BoardKind<never, never, never>[] as readonly Opaque[];

/** The glyph of each document kind whose files are kept by a board kind. */
export const documentGlyphs: ReadonlyMap<string, string> = new Map(
  kinds.flatMap(({ entry, documentGlyph }) =>
    entry.document !== undefined && documentGlyph !== undefined ? [[entry.document, documentGlyph] as const] : [],
  ),
);

export interface ItemHome {
  entry: BoardKindEntry;
  trash: TrashPart<unknown, RestoreOps, ItemKind>;
  item: TrashedItem<unknown>;
}

const homes = new Map<string, ItemHome>(
  kinds.flatMap(({ entry, trash }) => {
    if (!trash) return [];
    const names = Object.keys(trash.items) as ItemKind[];
    return names.map((name): [string, ItemHome] => [name, { entry, trash, item: trash.items[name] }]);
  }),
);

export function isItemKind(kind: string): kind is ItemKind {
  return homes.has(kind);
}

/** The board kind an item of this kind goes back into. */
export function itemHome(kind: ItemKind): ItemHome {
  const home = homes.get(kind);
  if (!home) throw new Error(`no board holds ${kind}`);
  return home;
}
