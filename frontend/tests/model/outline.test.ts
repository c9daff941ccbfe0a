import { describe, expect, it } from "vitest";
import type { ChapterInfo, TrashItem } from "../../src/bridge/records";
import {
  applyDrop,
  canAttach,
  changeCards,
  defaultOutline,
  documentCard,
  insertOutlineItem,
  outlineMoments,
  parseOutlines,
  reconcileOutlines,
  serializeOutlines,
  splitChapterArms,
  storyPoint,
  type DragSource,
  type DropTarget,
  type Manuscript,
  type Outline,
  type OutlineNode,
} from "../../src/model/outline";

/** Ids "n1", "n2", … in the order asked for. */
function counter(prefix = "n"): () => string {
  let n = 0;
  return () => `${prefix}${++n}`;
}

const point = (id: string, title = ""): OutlineNode => ({ ...storyPoint(id), title });
const scene = (id: string, file: string, arms: OutlineNode["arms"] = []): OutlineNode => ({
  ...documentCard("scene", file, id),
  arms,
});
const chapter = (id: string, file: string): OutlineNode => documentCard("chapter", file, id);
const outline = (nodes: OutlineNode[], groups: Outline["groups"] = [], id = "outline-1", name = "Main Plot"): Outline => ({
  id,
  name,
  nodes,
  groups,
});
const arc = (id: string, members: string[]) => ({ id, label: "Arc", note: "", color: "green" as const, members });

describe("parseOutlines", () => {
  it.each([
    { name: "not JSON", text: "{oops", expected: [defaultOutline()] },
    { name: "not an object", text: "[1]", expected: [defaultOutline()] },
    { name: "a new project's empty list", text: '{"version":1,"outlines":[]}', expected: [defaultOutline()] },
    { name: "no outlines at all", text: '{"version":1}', expected: [defaultOutline()] },
    {
      name: "the older one-outline form",
      text: '{"nodes":[{"id":"a","kind":"scene","file":"scene-01.md"}],"groups":[{"id":"g","members":["a"]}]}',
      expected: [
        outline(
          [{ ...documentCard("scene", "scene-01.md", "a") }],
          [{ id: "g", label: "", note: "", color: "green", members: ["a"] }],
        ),
      ],
    },
    {
      name: "missing or empty ids and names by position",
      text: '{"outlines":[{"id":"x","name":"A"},{"id":"","name":""},7]}',
      expected: [outline([], [], "x", "A"), outline([], [], "outline-2", "Outline 2"), outline([], [], "outline-3", "Outline 3")],
    },
    {
      name: "wrong types fall back, items without ids go",
      text: JSON.stringify({
        outlines: [
          {
            nodes: [
              { id: 1 },
              "x",
              {
                id: "p",
                kind: "Scene",
                title: 3,
                note: "n",
                tag: "blue",
                tagLabel: "x",
                file: null,
                arms: [{ file: "" }, { id: 4, kind: "chapter", file: "chapter-02.md" }, { kind: "x", file: "s.md" }, 9],
                extra: true,
              },
            ],
            groups: [{ label: "no id" }, { id: "g", label: 2, note: "d", color: "purple", members: ["p", 3, null] }],
          },
        ],
      }),
      expected: [
        outline(
          [
            {
              id: "p",
              kind: "point",
              title: "",
              note: "n",
              tag: "",
              tagLabel: "x",
              file: "",
              arms: [
                { id: "chapter-02.md", kind: "chapter", file: "chapter-02.md" },
                { id: "s.md", kind: "scene", file: "s.md" },
              ],
            },
          ],
          [{ id: "g", label: "", note: "d", color: "green", members: ["p"] }],
          "outline-1",
          "Outline 1",
        ),
      ],
    },
    {
      name: "an arc's empty colour stays empty",
      text: '{"outlines":[{"id":"o","name":"O","groups":[{"id":"g","color":""}]}]}',
      expected: [outline([], [{ id: "g", label: "", note: "", color: "", members: [] }], "o", "O")],
    },
  ])("$name", ({ text, expected }) => {
    expect(parseOutlines(text)).toEqual(expected);
  });
});

describe("serializeOutlines", () => {
  it("writes version first, keys in order, two spaces and one line feed", () => {
    const text = serializeOutlines([
      outline([{ ...scene("a", "scene-01.md", [{ id: "r", kind: "scene", file: "scene-02.md" }]), tag: "dark" }], [arc("g", ["a"])]),
    ]);
    expect(text).toBe(
      `{
  "version": 1,
  "outlines": [
    {
      "id": "outline-1",
      "name": "Main Plot",
      "nodes": [
        {
          "id": "a",
          "kind": "scene",
          "title": "",
          "note": "",
          "tag": "dark",
          "tagLabel": "",
          "file": "scene-01.md",
          "arms": [
            {
              "id": "r",
              "kind": "scene",
              "file": "scene-02.md"
            }
          ]
        }
      ],
      "groups": [
        {
          "id": "g",
          "label": "Arc",
          "note": "",
          "color": "green",
          "members": [
            "a"
          ]
        }
      ]
    }
  ]
}
`,
    );
  });

  it.each([
    { name: "an empty project", text: '{"version":1,"outlines":[]}' },
    { name: "older form", text: '{"nodes":[{"id":"a","title":"T","note":"line\\nline"}]}' },
    { name: "unknown keys", text: '{"version":3,"outlines":[{"id":"o","name":"N","zoom":2,"nodes":[]}],"x":1}' },
  ])("reads back what it wrote: $name", ({ text }) => {
    const first = parseOutlines(text);
    const written = serializeOutlines(first);
    expect(parseOutlines(written)).toEqual(first);
    expect(serializeOutlines(parseOutlines(written))).toBe(written);
  });
});

describe("canAttach", () => {
  it.each([
    { kind: "scene", target: "point", expected: true },
    { kind: "chapter", target: "point", expected: true },
    { kind: "scene", target: "scene", expected: false },
    { kind: "chapter", target: "scene", expected: true },
    { kind: "scene", target: "chapter", expected: false },
    { kind: "chapter", target: "chapter", expected: false },
  ] as const)("$kind onto $target", ({ kind, target, expected }) => {
    expect(canAttach(kind, target)).toBe(expected);
  });
});

describe("splitChapterArms", () => {
  const sceneArm = { id: "s", kind: "scene" as const, file: "scene-09.md" };
  const ch = (id: string, file: string) => ({ id, kind: "chapter" as const, file });
  it.each([
    { name: "nothing to split", nodes: [point("p"), scene("a", "scene-01.md")], expected: [point("p"), scene("a", "scene-01.md")] },
    {
      name: "a story point keeps its chapter arms",
      nodes: [{ ...point("p"), arms: [ch("c", "chapter-01.md")] }],
      expected: [{ ...point("p"), arms: [ch("c", "chapter-01.md")] }],
    },
    {
      name: "chapter arms leave in order, right after their scene",
      nodes: [scene("a", "scene-01.md", [ch("c1", "chapter-01.md"), sceneArm, ch("c2", "chapter-02.md")]), point("p")],
      expected: [
        scene("a", "scene-01.md", [sceneArm]),
        chapter("n1", "chapter-01.md"),
        chapter("n2", "chapter-02.md"),
        point("p"),
      ],
    },
  ])("$name", ({ nodes, expected }) => {
    expect(splitChapterArms(nodes, counter())).toEqual(expected);
  });
});

describe("changeCards", () => {
  it("splits chapter arms and drops arcs left without members", () => {
    const before = outline([point("p"), point("q"), scene("a", "scene-01.md")], [arc("g1", ["p", "q"]), arc("g2", ["p"])]);
    const after = changeCards(
      before,
      (nodes) =>
        nodes
          .filter((node) => node.id !== "p")
          .map((node) => (node.id === "a" ? { ...node, arms: [{ id: "x", kind: "chapter", file: "chapter-03.md" }] } : node)),
      counter(),
    );
    expect(after.nodes).toEqual([point("q"), scene("a", "scene-01.md"), chapter("n1", "chapter-03.md")]);
    expect(after.groups).toEqual([arc("g1", ["q"])]);
  });
});

describe("reconcileOutlines", () => {
  const doc = (filename: string, title = filename): ChapterInfo => ({ filename, title, wordCount: 0 });
  const trashed = (kind: string, filename: string, projectPath = "/book"): TrashItem => ({
    id: `t-${filename}`,
    kind,
    filename,
    title: "",
    deletedAt: "",
    projectPath,
    stored: "",
  });
  const manuscript = (over: Partial<Manuscript>): Manuscript => ({
    scenes: [],
    chapters: [],
    trash: [],
    projectPath: "/book",
    ...over,
  });

  it.each([
    {
      name: "a scene promoted elsewhere becomes a chapter card, arms too",
      outlines: [outline([{ ...point("p"), arms: [{ id: "r", kind: "scene", file: "scene-02.md" }] }, scene("a", "scene-01.md")])],
      docs: manuscript({ chapters: [doc("scene-01.md"), doc("scene-02.md")] }),
      expected: [
        outline([{ ...point("p"), arms: [{ id: "r", kind: "chapter", file: "scene-02.md" }] }, chapter("a", "scene-01.md")]),
      ],
    },
    {
      name: "documents gone from lists and trash drop out, with their arcs",
      outlines: [
        outline(
          [point("p"), scene("a", "scene-01.md"), scene("b", "scene-02.md"), chapter("c", "chapter-01.md")],
          [arc("g1", ["a"]), arc("g2", ["a", "b", "p"])],
        ),
      ],
      docs: manuscript({
        scenes: [doc("scene-02.md")],
        // Trashed under another project, or as another kind: does not count.
        trash: [trashed("scene", "scene-01.md", "/other"), trashed("chapter", "scene-01.md"), trashed("chapter", "chapter-01.md")],
      }),
      expected: [
        outline([point("p"), scene("b", "scene-02.md"), chapter("c", "chapter-01.md")], [arc("g2", ["b", "p"])]),
      ],
    },
    {
      name: "chapter arms of scenes split into cards",
      outlines: [outline([scene("a", "scene-01.md", [{ id: "x", kind: "chapter", file: "chapter-02.md" }])])],
      docs: manuscript({ scenes: [doc("scene-01.md")], chapters: [doc("chapter-02.md")] }),
      expected: [outline([scene("a", "scene-01.md"), chapter("n1", "chapter-02.md")])],
    },
    {
      name: "every outline is reconciled",
      outlines: [outline([scene("a", "gone.md")]), outline([scene("b", "gone.md"), point("p")], [arc("g", ["b"])], "o2", "Two")],
      docs: manuscript({}),
      expected: [outline([]), outline([point("p")], [], "o2", "Two")],
    },
  ])("$name", ({ outlines, docs, expected }) => {
    expect(reconcileOutlines(outlines, docs, counter())).toEqual(expected);
  });

  it("leaves a true outline's written form as it was, so nothing is written", () => {
    const text = serializeOutlines([outline([point("p"), scene("a", "scene-01.md")], [arc("g", ["a"])])]);
    const docs = manuscript({ scenes: [doc("scene-01.md")] });
    expect(serializeOutlines(reconcileOutlines(parseOutlines(text), docs))).toBe(text);
  });
});

describe("applyDrop", () => {
  const arm = (id: string, kind: "scene" | "chapter", file: string) => ({ id, kind, file });
  const P = point("P");
  const Q = point("Q");
  const S = scene("S", "scene-01.md");
  const C = chapter("C", "chapter-01.md");
  const D = chapter("D", "chapter-02.md");
  const R = { ...point("R"), arms: [arm("ra", "scene", "scene-05.md"), arm("rc", "chapter", "chapter-05.md")] };
  const ids = (nodes: OutlineNode[] | null) => nodes?.map((node) => `${node.id}[${node.arms.map((a) => a.id).join(",")}]`).join(" ") ?? null;
  const node = (index: number): DragSource => ({ type: "node", index });
  const slot = (index: number): DropTarget => ({ type: "slot", index });
  const card = (index: number): DropTarget => ({ type: "card", index });
  const armOf = (nodeId: string, armId: string): DragSource => ({ type: "arm", nodeId, armId });

  it.each([
    { name: "a card onto its own slot", nodes: [P, Q, S], source: node(1), target: slot(1), expected: null },
    { name: "a card onto the next slot", nodes: [P, Q, S], source: node(1), target: slot(2), expected: null },
    { name: "a card up", nodes: [P, Q, S], source: node(2), target: slot(0), expected: "S[] P[] Q[]" },
    { name: "a card down", nodes: [P, Q, S], source: node(0), target: slot(2), expected: "Q[] P[] S[]" },
    { name: "a card to the end zone", nodes: [P, Q, S], source: node(0), target: slot(3), expected: "Q[] S[] P[]" },
    { name: "a card onto itself", nodes: [P, S], source: node(1), target: card(1), expected: null },
    { name: "a scene onto a story point: its last arm", nodes: [R, S], source: node(1), target: card(0), expected: "R[ra,rc,n1]" },
    { name: "a chapter onto a scene: an arm (split later)", nodes: [S, P, C], source: node(2), target: card(0), expected: "S[n1] P[]" },
    { name: "a chapter onto a chapter: moves before it", nodes: [C, P, D], source: node(2), target: card(0), expected: "D[] C[] P[]" },
    { name: "a chapter onto the chapter right below: nothing", nodes: [C, D], source: node(0), target: card(1), expected: null },
    { name: "a story point onto a scene: moves, never an arm", nodes: [S, P, Q], source: node(2), target: card(0), expected: "Q[] S[] P[]" },
    { name: "a scene onto a scene: moves", nodes: [P, S, scene("T", "scene-02.md")], source: node(2), target: card(1), expected: "P[] T[] S[]" },
    { name: "an arm to a slot: a new card there", nodes: [R, S], source: armOf("R", "ra"), target: slot(2), expected: "R[rc] S[] n1[]" },
    { name: "an arm to the top", nodes: [S, R], source: armOf("R", "rc"), target: slot(0), expected: "n1[] S[] R[ra]" },
    { name: "an arm onto its own card", nodes: [R], source: armOf("R", "ra"), target: card(0), expected: null },
    { name: "a scene arm onto a scene: refused", nodes: [R, S], source: armOf("R", "ra"), target: card(1), expected: null },
    { name: "a chapter arm onto a scene: moves, same id", nodes: [R, S], source: armOf("R", "rc"), target: card(1), expected: "R[ra] S[rc]" },
    { name: "an arm onto a story point", nodes: [R, P], source: armOf("R", "ra"), target: card(1), expected: "R[rc] P[ra]" },
    { name: "an arm that is gone", nodes: [R, P], source: armOf("R", "zz"), target: card(1), expected: null },
  ])("$name", ({ nodes, source, target, expected }) => {
    expect(ids(applyDrop(nodes, source, target, counter()))).toBe(expected);
  });

  it("a card becoming an arm keeps kind and file, and loses its own texts", () => {
    const dragged = { ...chapter("C", "chapter-07.md"), title: "Lost", tag: "dark" as const };
    const after = applyDrop([point("P"), dragged], node(1), card(0), counter());
    expect(after).toEqual([{ ...point("P"), arms: [{ id: "n1", kind: "chapter", file: "chapter-07.md" }] }]);
  });

  it("an arm becoming a card starts blank", () => {
    expect(applyDrop([R], armOf("R", "rc"), slot(1), counter())?.[1]).toEqual(chapter("n1", "chapter-05.md"));
  });
});

describe("outlineMoments", () => {
  const titles = new Map([
    ["scene-01.md", "Harbour"],
    ["chapter-01.md", ""],
  ]);
  const nodes = [point("p"), point("q", "Storm"), scene("a", "scene-01.md"), chapter("c", "chapter-01.md"), { ...scene("z", "scene-09.md"), title: "Old" }];
  it.each([
    {
      name: "one outline",
      outlines: [outline(nodes)],
      expected: ["• Story point", "• Storm", "◇ Harbour", "§ chapter-01.md", "◇ Old"],
    },
    {
      name: "several outlines carry the outline's name",
      outlines: [outline([point("q", "Storm")]), outline([scene("a", "scene-01.md")], [], "o2", "Subplot")],
      expected: ["Main Plot — • Storm", "Subplot — ◇ Harbour"],
    },
  ])("$name", ({ outlines, expected }) => {
    expect(outlineMoments(outlines, titles).map((moment) => moment.label)).toEqual(expected);
  });
});

describe("insertOutlineItem", () => {
  const two = [outline([point("p"), point("q")], [arc("g", ["p"])]), outline([], [], "o2", "Two")];
  it.each([
    {
      name: "a node into its outline at its place",
      kind: "outline-node" as const,
      parent: "o2",
      index: 5,
      item: point("r", "Back"),
      check: (result: Outline[]) => expect(result[1]?.nodes).toEqual([point("r", "Back")]),
    },
    {
      name: "a node whose outline is gone goes into the first",
      kind: "outline-node" as const,
      parent: "gone",
      index: 1,
      item: { id: "r", title: 5 },
      check: (result: Outline[]) => expect(result[0]?.nodes.map((n) => n.id)).toEqual(["p", "r", "q"]),
    },
    {
      name: "an arc",
      kind: "outline-group" as const,
      parent: "outline-1",
      index: 0,
      item: arc("h", ["q"]),
      check: (result: Outline[]) => expect(result[0]?.groups.map((g) => g.id)).toEqual(["h", "g"]),
    },
    {
      name: "an outline",
      kind: "outline" as const,
      parent: "",
      index: 1,
      item: { id: "o3", name: "Three", nodes: [point("x")] },
      check: (result: Outline[]) => expect(result.map((o) => o.id)).toEqual(["outline-1", "o3", "o2"]),
    },
  ])("$name", ({ kind, parent, index, item, check }) => {
    check(insertOutlineItem(two, kind, parent, index, item));
  });

  it.each([
    { kind: "outline-node" as const, item: { title: "no id" } },
    { kind: "outline-group" as const, item: "text" },
    { kind: "outline" as const, item: null },
  ])("refuses a damaged $kind", ({ kind, item }) => {
    expect(() => insertOutlineItem(two, kind, "", 0, item)).toThrow("damaged");
  });
});
