import { readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { createBook, startApp, type App } from "./support/app";
import { bodyField } from "./support/body-field";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

interface StoredOutline {
  id: string;
  name: string;
  nodes: { id: string; kind: string; title: string; file: string; arms: { kind: string; file: string }[] }[];
  groups: { id: string; label: string; members: string[] }[];
}

const sidebar = (page: Page, label: string) => page.locator(".sidebar").getByRole("button", { name: label });
const toolbar = (page: Page, label: string) => page.locator(".outline-toolbar").getByRole("button", { name: label, exact: true });
const card = (page: Page, text: string) =>
  page.locator(".card", { has: page.locator(`.card-doc-title:text-is("${text}")`) }).or(
    page.locator(".card", { has: page.locator(`input[value="${text}"]`) }),
  );
/** What the spine shows, top to bottom: a story point's title, or a document card's title. */
const spine = (page: Page) =>
  page.locator(".spine .card").evaluateAll((cards) =>
    cards.map((c) => (c.querySelector(".card-title-field") as HTMLInputElement | null)?.value ?? c.querySelector(".card-doc-title")?.textContent ?? ""),
  );

async function outlineFile(book: string): Promise<StoredOutline[]> {
  return (JSON.parse(await readFile(join(book, "outline.json"), "utf8")) as { outlines: StoredOutline[] }).outlines;
}

async function backToSpine(page: Page) {
  await bodyField(page).waitFor();
  await page.getByRole("button", { name: "← Outline" }).click();
}

it("builds a spine, attaches chapters and arms by dragging, groups arcs and jumps in from a character", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Spine Test");
  await sidebar(page, "Outline").click();
  await page.getByText("Your story's spine starts here. Add a story point or a scene below.").waitFor();
  // A new project's file is not rewritten until the first change.
  expect(await readFile(join(book, "outline.json"), "utf8")).not.toContain("Main Plot");

  await toolbar(page, "+ Story Point").click();
  await page.getByPlaceholder("Story point").fill("Opening");
  await page.getByPlaceholder("Story point").press("Enter");

  // "+ Scene" creates the file and opens it.
  await toolbar(page, "+ Scene").click();
  await page.getByText("manuscript/scenes/scene-01.md").waitFor();
  await backToSpine(page);
  await toolbar(page, "+ Scene").click();
  await page.getByText("manuscript/scenes/scene-02.md").waitFor();
  await bodyField(page).fill("Rain on the harbour wall.");
  await backToSpine(page);
  await stat(join(book, "manuscript", "scenes", "scene-01.md"));
  // Leaving the editor writes what was typed at once.
  await expect
    .poll(() => readFile(join(book, "manuscript", "scenes", "scene-02.md"), "utf8"))
    .toBe("# Scene 2\n\nRain on the harbour wall.");
  await expect.poll(() => spine(page)).toEqual(["Opening", "Scene 1", "Scene 2"]);
  await card(page, "Scene 2").getByText("5 words").waitFor();

  // "+ chapter after" makes chapter-02 (the book has chapter-01) and slots it in after the scene.
  await card(page, "Scene 1").hover();
  await card(page, "Scene 1").getByRole("button", { name: "+ chapter after" }).click();
  await page.getByText("manuscript/chapter-02.md").waitFor();
  await backToSpine(page);
  await expect.poll(() => spine(page)).toEqual(["Opening", "Scene 1", "Chapter 2", "Scene 2"]);

  // Reorder: Scene 2 onto the connector above Scene 1.
  await card(page, "Scene 2").dragTo(page.locator(".outline-item", { has: card(page, "Scene 1") }).locator(".connector"));
  await expect.poll(() => spine(page)).toEqual(["Opening", "Scene 2", "Scene 1", "Chapter 2"]);

  // A drag begun in a text field selects text: the card stays where it is.
  await card(page, "Opening").getByPlaceholder("Notes…").dragTo(page.locator(".end-zone"));
  expect(await spine(page)).toEqual(["Opening", "Scene 2", "Scene 1", "Chapter 2"]);

  // A scene onto the story point becomes its arm.
  await card(page, "Scene 1").dragTo(card(page, "Opening"));
  await expect.poll(() => spine(page)).toEqual(["Opening", "Scene 2", "Chapter 2"]);
  await page.locator(".arm-open", { hasText: "Scene 1" }).waitFor();

  // A plot arc over Opening and Chapter 2, spanning Scene 2 between them.
  await toolbar(page, "+ Plot Arc").click();
  await page.getByText("Click cards to add or remove them from this arc").waitFor();
  await card(page, "Opening").getByRole("button", { name: "+ add to arc" }).click();
  await card(page, "Chapter 2").getByRole("button", { name: "+ add to arc" }).click();
  await card(page, "Chapter 2").getByRole("button", { name: "✓ in arc" }).waitFor();
  await page.getByRole("button", { name: "Done grouping" }).click();
  const brace = await page.locator(".brace").boundingBox();
  const top = await card(page, "Opening").boundingBox();
  const bottom = await card(page, "Chapter 2").boundingBox();
  expect(brace!.y).toBeCloseTo(top!.y, 0);
  expect(brace!.y + brace!.height).toBeCloseTo(bottom!.y + bottom!.height, 0);

  // Another arc, cancelled, leaves nothing behind.
  await toolbar(page, "+ Plot Arc").click();
  await card(page, "Scene 2").getByRole("button", { name: "+ add to arc" }).click();
  await page.getByRole("button", { name: "Cancel" }).click();
  await expect.poll(() => page.locator(".arc").count()).toBe(1);
  await page.mouse.move(10, 10);
  await app.screenshot("outline-board");

  await expect.poll(async () => (await outlineFile(book))[0]?.groups.length).toBe(1);
  const [main] = await outlineFile(book);
  expect(main!.nodes.map((node) => [node.kind, node.title, node.file])).toEqual([
    ["point", "Opening", ""],
    ["scene", "", "scene-02.md"],
    ["chapter", "", "chapter-02.md"],
  ]);
  expect(main!.nodes[0]!.arms).toMatchObject([{ kind: "scene", file: "scene-01.md" }]);
  expect(main!.groups[0]!.members).toEqual([main!.nodes[0]!.id, main!.nodes[2]!.id]);

  // A second outline with its own story point.
  await toolbar(page, "+ Outline").click();
  await page.locator(".outlines-column").getByText("Outline 2").waitFor();
  await toolbar(page, "+ Story Point").click();
  await page.getByPlaceholder("Story point").fill("The smugglers");
  await page.getByPlaceholder("Story point").press("Enter");
  await expect.poll(async () => (await outlineFile(book))[1]?.nodes[0]?.title).toBe("The smugglers");
  const target = (await outlineFile(book))[1]!.nodes[0]!.id;
  await page.locator(".outlines-column").getByRole("button", { name: "Main Plot" }).click();
  await expect.poll(() => spine(page)).toEqual(["Opening", "Scene 2", "Chapter 2"]);

  // A character's beat links to it and jumps there.
  await sidebar(page, "Characters").click();
  await page.getByRole("button", { name: "+ New Character" }).click();
  await page.getByPlaceholder("Character name").fill("Ines");
  await page.getByRole("button", { name: "+ Add Beat" }).click();
  await page.getByPlaceholder("e.g. hopeful").fill("wary");
  await page.getByLabel("Outline moment").selectOption({ label: "Outline 2 — • The smugglers" });
  await page.getByRole("button", { name: "Go to this moment in the Outline" }).click();
  await page.locator(".card.highlighted").waitFor();
  expect(await page.locator(".card.highlighted").getAttribute("data-node-id")).toBe(target);
  expect(await page.locator(".outlines-column .doc-row.active").textContent()).toContain("Outline 2");
  await page.locator(".card.highlighted").waitFor({ state: "detached", timeout: 4000 });
  // Choosing the first outline afterwards stays there.
  await page.locator(".outlines-column").getByRole("button", { name: "Main Plot" }).click();
  await page.waitForTimeout(300);
  expect(await spine(page)).toEqual(["Opening", "Scene 2", "Chapter 2"]);
  expect(app.pageErrors).toEqual([]);
});

it("reads an older file, follows documents changed elsewhere, and restores or removes deleted ones", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Old Plans");
  await app.call("WriteScene", book, "scene-01.md", "# Harbour\n\nGulls.");
  await app.call("WriteScene", book, "scene-02.md", "# Letter\n\nInk.");
  const promoted = (await app.call("PromoteSceneToChapter", book, "scene-02.md")) as string;
  const older = {
    nodes: [
      { id: "p1", kind: "point", title: "Storm", note: "", tag: "orange", tagLabel: "act one", file: "" },
      { id: "s1", kind: "scene", file: "scene-01.md" },
      { id: "s2", kind: "scene", file: "scene-02.md" },
      { id: "s3", kind: "scene", file: "scene-09.md" },
    ],
    groups: [
      { id: "g1", label: "Weather", members: ["p1"] },
      { id: "g2", label: "Sea", members: ["p1", "s1", "s3"] },
    ],
  };
  await app.call("WriteOutline", book, JSON.stringify(older));
  await sidebar(page, "Outline").click();

  // The promoted scene is a chapter card; the missing document is gone; the file is rewritten.
  await expect.poll(() => spine(page)).toEqual(["Storm", "Harbour", "Letter"]);
  expect(await card(page, "Letter").locator(".card-glyph").textContent()).toBe("§");
  expect(await card(page, "Storm").getByLabel("Tag text").inputValue()).toBe("act one");
  await expect.poll(async () => (await outlineFile(book))[0]?.name).toBe("Main Plot");
  const [rewritten] = await outlineFile(book);
  expect(rewritten!.nodes.map((node) => [node.id, node.kind, node.file])).toEqual([
    ["p1", "point", ""],
    ["s1", "scene", "scene-01.md"],
    ["s2", "chapter", promoted],
  ]);
  expect(rewritten!.groups.map((arc) => arc.members)).toEqual([["p1"], ["p1", "s1"]]);

  // Deleting a document leaves a deleted card that can be restored.
  await card(page, "Harbour").hover();
  await card(page, "Harbour").getByRole("button", { name: "delete" }).click();
  await card(page, "Harbour").getByText("deleted").waitFor();
  await card(page, "Harbour").getByRole("button", { name: "restore" }).click();
  await card(page, "Harbour").getByText("0 words").or(card(page, "Harbour").getByText("1 words")).waitFor();
  await stat(join(book, "manuscript", "scenes", "scene-01.md"));

  // Deleted again and removed from the outline: a trashed story point, out of its arc.
  await card(page, "Harbour").hover();
  await card(page, "Harbour").getByRole("button", { name: "delete" }).click();
  // The second click is for the deleted card, once it shows as one.
  await card(page, "Harbour").getByText("deleted").waitFor();
  await card(page, "Harbour").getByRole("button", { name: "delete" }).click();
  await expect.poll(() => spine(page)).toEqual(["Storm", "Letter"]);

  // Removing the story point drops both arcs it alone was left in.
  await card(page, "Storm").hover();
  await card(page, "Storm").getByRole("button", { name: "delete" }).click();
  await expect.poll(() => spine(page)).toEqual(["Letter"]);
  await expect.poll(async () => (await outlineFile(book))[0]?.groups).toEqual([]);
  const trash = (await app.call("ListTrash", book)) as { kind: string; title: string; stored: string }[];
  // Newest first.
  expect(trash.map((item) => [item.kind, item.title])).toEqual([
    ["outline-node", "Storm"],
    ["outline-node", "Harbour"],
    ["scene", "Harbour"],
  ]);
  const stored = JSON.parse(await readFile(join(book, ".trash", "items", trash[0]!.stored), "utf8"));
  expect(stored).toMatchObject({ parent: "outline-1", index: 0, item: { id: "p1", title: "Storm", tag: "orange" } });

  // Outlines: add, rename by double click, delete to the trash.
  await toolbar(page, "+ Outline").click();
  await page.locator(".outlines-column").getByRole("button", { name: "Outline 2" }).dblclick();
  await page.getByPlaceholder("Outline name").fill("Night shift");
  await page.getByPlaceholder("Outline name").press("Enter");
  await expect.poll(async () => (await outlineFile(book)).map((outline) => outline.name)).toEqual(["Main Plot", "Night shift"]);
  const row = page.locator(".outlines-column .doc-row", { hasText: "Night shift" });
  await row.hover();
  await row.getByRole("button", { name: "Delete outline (manuscript files are kept)" }).click();
  await expect.poll(async () => (await outlineFile(book)).map((outline) => outline.name)).toEqual(["Main Plot"]);
  await expect.poll(() => spine(page)).toEqual(["Letter"]);
  expect(((await app.call("ListTrash", book)) as { kind: string }[])[0]?.kind).toBe("outline");
  expect(app.pageErrors).toEqual([]);
});

/** An outline file of story points "Beat 1", "Beat 2", … with ids n0, n1, … */
function beatsOutline(count: number, groups: { id: string; label: string; members: string[] }[] = []) {
  const nodes = Array.from({ length: count }, (_, i) => ({ id: `n${i}`, kind: "point", title: `Beat ${i + 1}`, note: "", file: "" }));
  return JSON.stringify({ version: 1, outlines: [{ id: "outline-1", name: "Main Plot", nodes, groups }] });
}

it("keeps a card's height while it is hovered or focused, so a drop aimed at the card below lands on it", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Steady Cards");
  await app.call("WriteScene", book, "scene-01.md", "# Harbour\n\nGulls.");
  const outline = JSON.parse(beatsOutline(3)) as { outlines: StoredOutline[] };
  outline.outlines[0]!.nodes.splice(1, 0, { id: "s1", kind: "scene", title: "", file: "scene-01.md", arms: [] });
  await app.call("WriteOutline", book, JSON.stringify(outline));
  await sidebar(page, "Outline").click();
  await expect.poll(() => spine(page)).toEqual(["Beat 1", "Harbour", "Beat 2", "Beat 3"]);

  const beat = card(page, "Beat 2");
  const still = await beat.boundingBox();
  await beat.hover();
  expect(await beat.boundingBox()).toEqual(still);
  await page.mouse.move(5, 5);
  await beat.getByPlaceholder("Story point").focus();
  expect(await beat.boundingBox()).toEqual(still);

  // While typing in the first card, the writer takes the scene by its title
  // and drops it on the lower part of the card below, as the board shows it.
  await card(page, "Beat 1").getByPlaceholder("Story point").focus();
  await card(page, "Harbour").locator(".card-doc-title").hover();
  const aim = (await beat.boundingBox())!;
  await page.mouse.down();
  await page.mouse.move(aim.x + aim.width / 2, aim.y + aim.height - 8, { steps: 8 });
  await page.mouse.up();
  await expect.poll(() => spine(page)).toEqual(["Beat 1", "Beat 2", "Beat 3"]);
  await page.locator(".outline-item", { has: beat }).locator(".arm-open", { hasText: "Harbour" }).waitFor();
  expect(app.pageErrors).toEqual([]);
});

it("draws only the cards near the screen of a long outline, and brings in the card a focus, a drag or a jump holds", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Long Spine");
  const arcs = [
    { id: "near", label: "Near", members: ["n1", "n3"] },
    { id: "far", label: "Far", members: ["n2990", "n2995"] },
  ];
  await app.call("WriteOutline", book, beatsOutline(3000, arcs));
  await sidebar(page, "Outline").click();
  const scroller = page.locator(".outline-scroll");
  const drawnCards = () => page.locator(".spine .card").count();
  const drawnArcs = () => page.locator(".arc").evaluateAll((shown) => shown.map((arc) => arc.getAttribute("data-arc-id")));
  const inView = async (text: string) => {
    const [box, view] = [await card(page, text).boundingBox(), await scroller.boundingBox()];
    return box !== null && view !== null && box.y >= view.y && box.y + box.height <= view.y + view.height;
  };
  const toBottom = async () => {
    await scroller.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    await card(page, "Beat 3000").waitFor();
  };
  await card(page, "Beat 1").waitFor();
  expect(await drawnCards()).toBeLessThan(50);
  expect(await drawnArcs()).toEqual(["near"]);

  // The card being written in stays while the board scrolls away; Shift+Tab brings in the card above it.
  await card(page, "Beat 3").getByPlaceholder("Story point").focus();
  await toBottom();
  expect(await drawnCards()).toBeLessThan(50);
  expect(await drawnArcs()).toEqual(["far"]);
  expect(await page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.value)).toBe("Beat 3");
  await page.keyboard.press("Shift+Tab");
  expect(await page.evaluate(() => document.activeElement?.closest(".card")?.getAttribute("data-node-id"))).toBe("n1");
  await expect.poll(() => inView("Beat 2"), { timeout: 5000 }).toBe(true);

  // A card being dragged stays while the board scrolls, and drops far below.
  const fire = (target: Locator, type: string) =>
    target.evaluate((element, type) => {
      element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() }));
    }, type);
  const dragged = card(page, "Beat 5");
  await fire(dragged, "dragstart");
  await toBottom();
  expect(await dragged.count()).toBe(1);
  const connector = page.locator(".outline-item", { has: card(page, "Beat 3000") }).locator(".connector");
  await fire(connector, "dragover");
  await fire(connector, "drop");
  await fire(dragged, "dragend");
  await page.locator(".outline-status", { hasText: "Saved" }).waitFor();
  expect((await outlineFile(book))[0]!.nodes.findIndex((node) => node.id === "n4")).toBe(2998);

  // A jump from the project search brings in a card far from the screen and shows it.
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Search this project…").fill("Beat 1501");
  await page.locator(".search-hit", { hasText: "Beat 1501" }).click();
  await page.locator('.card.highlighted[data-node-id="n1500"]').waitFor();
  // The board brings it into view.
  await expect.poll(() => inView("Beat 1501"), { timeout: 5000 }).toBe(true);
  expect(await drawnCards()).toBeLessThan(50);
  expect(app.pageErrors).toEqual([]);
});

it("keeps the cards in view still while the cards above them are drawn for the first time", async () => {
  app = await startApp();
  const { page } = app;
  const book = await createBook(app, "Tall Notes");
  const outline = JSON.parse(beatsOutline(1000)) as { outlines: { nodes: { note: string }[] }[] };
  // The first cards are one line high, so the cards not drawn yet are thought to be too.
  outline.outlines[0]!.nodes.slice(5).forEach((node) => (node.note = "one\ntwo\nthree\nfour"));
  await app.call("WriteOutline", book, JSON.stringify(outline));
  await sidebar(page, "Outline").click();
  await card(page, "Beat 1").waitFor();
  const scroller = page.locator(".outline-scroll");
  const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await scroller.evaluate((element) => element.scrollTo(0, element.scrollHeight / 2));
  await frames();
  const watched = card(page, (await scroller.evaluate((element) => {
    const view = element.getBoundingClientRect();
    const seen = [...element.querySelectorAll<HTMLInputElement>(".card-title-field")].find((field) => field.getBoundingClientRect().top > view.top + 100);
    return seen!.value;
  })));
  for (let step = 0; step < 3; step++) {
    const before = (await watched.boundingBox())!.y;
    await scroller.evaluate((element) => element.scrollBy(0, -120));
    await frames();
    await frames();
    // Within a pixel: scroll offsets are rounded to whole device pixels.
    expect(Math.abs((await watched.boundingBox())!.y - before - 120)).toBeLessThanOrEqual(1);
  }
  expect(app.pageErrors).toEqual([]);
});
