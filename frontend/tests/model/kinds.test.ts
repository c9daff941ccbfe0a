// The table of board files and the descriptors built on it agree: every
// kind of the table has its descriptor, and every trash kind goes back.
import { describe, expect, it } from "vitest";
import { api } from "../../src/bridge";
import { boardKinds, type RestoreOps } from "../../src/model/kinds";
import { boardKindEntries, itemLists, type BoardKindEntry } from "../../src/model/kinds/table";
import { isFileKind } from "../../src/model/trash-records";

const trashKinds = (entry: BoardKindEntry) => itemLists(entry).flatMap((list) => (list.trash ? [list.trash] : []));

describe("the board kinds", () => {
  it("describe every kind of the table, each once", () => {
    expect(boardKinds.map((kind) => kind.entry.name).sort()).toEqual(boardKindEntries.map((entry) => entry.name).sort());
  });

  it.each(boardKinds.map((kind) => [kind.entry.name, kind] as const))("%s puts back each of its trash kinds", (_, kind) => {
    const items = kind.trash ? Object.entries(kind.trash.items) : [];
    expect(items.map(([name]) => name).sort()).toEqual(trashKinds(kind.entry).sort());
    for (const [, item] of items) expect(item.insert).toBeTypeOf("function");
  });

  it("give each trash kind to one list only", () => {
    const all = boardKindEntries.flatMap(trashKinds);
    expect(new Set(all).size).toBe(all.length);
  });

  it.each(boardKindEntries.map((entry) => [entry.name, entry] as const))("%s names only its own lists in references", (_, entry) => {
    const keys = itemLists(entry).map((list) => list.key);
    const targets = itemLists(entry).flatMap((list) => Object.values(list.refs ?? {}));
    for (const target of targets) expect(keys).toContain(target);
  });

  it.each(boardKindEntries.map((entry) => [entry.name, entry] as const))(
    "%s goes to the trash whole, as a document the backend puts back, exactly when it is one file per entry",
    (_, entry) => {
      expect(entry.document !== undefined).toBe(entry.path.endsWith("/*.json"));
      if (entry.document !== undefined) expect(isFileKind(entry.document)).toBe(true);
      const kind = boardKinds.find((held) => held.entry === entry);
      expect(kind?.documentGlyph !== undefined).toBe(entry.document !== undefined);
    },
  );

  // Each kind's board is its own type: seen together they are boards of any kind.
  const codecs = boardKinds.flatMap(({ entry, parse, serialize }) =>
    parse && serialize ? [[entry.name, parse, serialize as (board: unknown) => string] as const] : [],
  );
  it.each(codecs)("%s reads back what it writes", (_, parse, serialize) => {
    const empty = parse("{}").board;
    expect(parse(serialize(empty))).toEqual({ board: empty, partial: false });
  });

  it("name operations the bridge has", () => {
    const ops: RestoreOps = api;
    expect(ops).toBe(api);
  });
});
