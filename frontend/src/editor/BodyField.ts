// The body field: an editable element holding the body's lines, one element
// per line, grouped in blocks of up to LINES_PER_BLOCK lines. An engine's own
// text field lays out and measures its whole text again on every key, so
// typing slows with the chapter's length; here a key changes one line, and
// the page lays out that line, its block and the list of blocks, where a flat
// list of every line would be walked whole (layout, hit tests, painting).
//
// The page edits the blocks itself (typing, deleting, new lines, undo, input
// methods, spelling corrections), so its undo history stays whole; what each
// edit changed is read from the mutations it made, one block at a time.
//
// Blocks far from view are not laid out at all (content-visibility): each
// takes a guessed height until the page first draws it and then the height
// it was drawn at, so a long chapter opens at the cost of one screenful.
// Until a block has first come near the view it is hidden outright: the page
// lays out every block it has not yet judged near or far when asked for a
// layout before its first frame, which cost a long chapter most of its opening.
// Such a block holds its lines as one text until then, and a block of long
// paragraphs holds fewer lines, so that what opens is about what is shown.

import { blockAt, blockEdit, blockSizes, blockStart, estimatedHeight, type Wrapping } from "./blocks";
import type { Replacement } from "../model/text-edit";

const BLOCK_TAGS = new Set(["DIV", "P"]);

function isBlock(node: Node): boolean {
  return BLOCK_TAGS.has(node.nodeName);
}

const LINES_PER_BLOCK = 64;
// About a screenful of prose: a block of long paragraphs holds fewer lines.
const BLOCK_CHARACTERS = 2048;

/** An element showing one line; an empty one holds a line break so that it keeps its height. */
function lineBlock(text: string): HTMLElement {
  const block = document.createElement("div");
  block.append(text === "" ? document.createElement("br") : text);
  return block;
}

/** A block of consecutive lines. */
function linesBlock(lines: readonly string[]): HTMLElement {
  const block = document.createElement("div");
  block.append(...lines.map(lineBlock));
  return block;
}

/** Line feeds in `text`, plus one. */
function lineCount(text: string): number {
  let count = 1;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) count++;
  return count;
}

// Prose of average letters, to measure how wide a character is on average.
const SAMPLE_PROSE = "The quiet house stood at the edge of a long field, where wind moved through grass.";

/**
 * One of the field's blocks: how many lines it holds, the height it is taken
 * to have until drawn, and whether it has come near the view yet.
 */
export interface FieldBlock {
  block: Node;
  lines: number;
  guess: number;
  near: boolean;
}

// The height a block takes until the page first draws it (a style sheet
// variable), and the class of the blocks the selection spans, always laid
// out so that the page can edit there at once.
const GUESS_VARIABLE = "--block-guess";
const SELECTED_BLOCK = "selected-block";
// The class of the blocks that have not come near the view since the field was filled.
const UNSEEN_BLOCK = "unseen-block";
// How far beyond the view a block counts as near: a screenful either way.
const NEAR_MARGIN = "100% 0px";

/**
 * A block not yet near the view: its lines as one text, which the page
 * copies, selects and searches as it does the lines, but holds as one node
 * where a chapter's thousands of line elements each cost it style and a
 * box when opened. It is split into its lines once it comes near.
 */
function unseenBlock(text: string): HTMLElement {
  const block = document.createElement("div");
  block.className = UNSEEN_BLOCK;
  if (text !== "") block.append(text);
  return block;
}

/** The text of `node`'s contents: line breaks and inner blocks as line feeds. */
function contentsText(node: Node): { text: string; endsWithBreak: boolean } {
  let text = "";
  let endsWithBreak = false;
  let lineOpen = false;
  const walk = (parent: Node) => {
    for (let child = parent.firstChild; child; child = child.nextSibling) {
      if (child instanceof Text) {
        if (child.length === 0) continue;
        text += child.data;
        endsWithBreak = false;
        lineOpen = true;
      } else if (child.nodeName === "BR") {
        text += "\n";
        endsWithBreak = true;
        lineOpen = false;
      } else if (isBlock(child)) {
        if (lineOpen) text += "\n";
        lineOpen = false;
        walk(child);
        if (lineOpen) (text += "\n"), (endsWithBreak = true), (lineOpen = false);
      } else {
        walk(child);
      }
    }
  };
  walk(node);
  return { text, endsWithBreak };
}

/** A block's line: a line break at its very end draws no line of its own. */
function blockText(block: Node): string {
  const only = block.firstChild;
  if (only && only === block.lastChild) {
    if (only instanceof Text) return only.data;
    if (only.nodeName === "BR") return "";
  }
  if (block instanceof Text) return block.data;
  const { text, endsWithBreak } = contentsText(block);
  return endsWithBreak ? text.slice(0, -1) : text;
}

export class BodyField {
  private blocks: Node[] = [];
  private texts: string[] = [];
  private lines: number[] = [];
  private guess = 0;
  private index = new Map<Node, number>();
  // Records delivered before they were asked for (any script that ran in
  // between lets the page deliver them) wait here.
  private delivered: MutationRecord[] = [];
  private readonly observer = new MutationObserver((records) => this.delivered.push(...records));
  private readonly nearness: IntersectionObserver;
  private shownPending = false;

  /** `onNear` runs when blocks first came near the view. */
  constructor(
    readonly root: HTMLElement,
    private readonly onNear: () => void = () => undefined,
  ) {
    this.observer.observe(root, { childList: true, characterData: true, subtree: true });
    this.nearness = new IntersectionObserver((entries) => this.cameNear(entries), { root, rootMargin: NEAR_MARGIN });
    root.addEventListener("keydown", this.onKeyDown);
    document.addEventListener("selectionchange", this.onSelectionChange);
  }

  disconnect(): void {
    this.observer.disconnect();
    this.nearness.disconnect();
    this.root.removeEventListener("keydown", this.onKeyDown);
    document.removeEventListener("selectionchange", this.onSelectionChange);
  }

  // Ctrl+Home and Ctrl+End go by the text: the page's own would stop at the
  // edge of the blocks it has laid out. Any other key acts where the caret
  // is, which is laid out first.
  private readonly onKeyDown = (event: KeyboardEvent) => {
    this.drawSelectedBlocks();
    const toEnd = event.key === "End";
    if (!(event.ctrlKey || event.metaKey) || event.altKey || (!toEnd && event.key !== "Home")) return;
    event.preventDefault();
    const target = toEnd ? blockStart(this.texts, this.texts.length) - 1 : 0;
    const { start, end } = (event.shiftKey && this.selection()) || { start: target, end: target };
    this.layOut(Math.min(start, target), Math.max(end, target));
    const [node, offset] = this.pointAt(target);
    const selection = document.getSelection();
    if (event.shiftKey) selection?.extend(node, offset);
    else selection?.collapse(node, offset);
    this.drawSelectedBlocks();
    const line = node instanceof Element ? node : node.parentElement;
    line?.scrollIntoView({ block: toEnd ? "end" : "start" });
  };

  private readonly onSelectionChange = () => this.drawSelectedBlocks();

  /**
   * Marks a block the selection spans: laid out, and seen from now on, so that
   * a copy the page makes of it when splitting it is not hidden.
   */
  private selectBlock(block: Element): boolean {
    block.classList.add(SELECTED_BLOCK);
    return this.reveal(block);
  }

  // The blocks from position `from` to `to` laid out before a selection is
  // placed there: the page places a selection by the layout it has, and
  // would move one in a block not laid out to the nearest line that is.
  private layOut(from: number, to: number): void {
    const last = blockAt(this.texts, to).index + 1;
    for (let i = blockAt(this.texts, from).index - 1; i <= last; i++) {
      const block = this.blocks[i];
      if (block instanceof Element && this.selectBlock(block)) this.shownNow();
    }
  }

  // Blocks shown because the selection came to them: told once the script
  // that placed it has run, not in the middle of it.
  private shownNow(): void {
    if (this.shownPending) return;
    this.shownPending = true;
    queueMicrotask(() => {
      this.shownPending = false;
      this.onNear();
    });
  }

  private cameNear(entries: readonly IntersectionObserverEntry[]): void {
    let shown = false;
    for (const { target, isIntersecting } of entries) {
      if (!isIntersecting) continue;
      this.nearness.unobserve(target);
      shown = this.reveal(target) || shown;
    }
    if (shown) this.onNear();
  }

  /** Shows a block not seen yet in its lines; false when it was shown already. */
  private reveal(block: Element): boolean {
    if (!block.classList.contains(UNSEEN_BLOCK)) return false;
    const index = this.index.get(block);
    if (index !== undefined) this.splitLines(block, this.texts[index] ?? "");
    block.classList.remove(UNSEEN_BLOCK);
    return true;
  }

  // Outside the page's undo history and the edits read from its mutations:
  // the text stays the same. A selection in the block stays where it was.
  private splitLines(block: Element, text: string): void {
    const selection = document.getSelection();
    const ends: [Node | null, number][] = selection
      ? [
          [selection.anchorNode, selection.anchorOffset],
          [selection.focusNode, selection.focusOffset],
        ]
      : [];
    const offsets = ends.map(([node, offset]) => (node && block.contains(node) ? offsetIn(block, node, offset) : null));
    this.delivered.push(...this.observer.takeRecords());
    block.replaceChildren(...text.split("\n").map(lineBlock));
    this.observer.takeRecords();
    if (!selection || offsets.every((offset) => offset === null)) return;
    const [anchor, focus] = ends.map(([node, offset], i): [Node, number] => {
      const within = offsets[i];
      return within === null || within === undefined ? [node ?? this.root, offset] : pointIn(block, within);
    });
    if (anchor && focus) selection.setBaseAndExtent(anchor[0], anchor[1], focus[0], focus[1]);
  }

  // The blocks the selection spans, and one on either side, are laid out
  // even before the page has seen them near the view (a caret placed by a
  // script, far from where the field was scrolled, or a chapter just
  // opened): the page cannot edit in a block it has not laid out, and a key
  // at a block's edge edits the block beside it too.
  private drawSelectedBlocks(): void {
    const selection = document.getSelection();
    const ends = [selection?.anchorNode, selection?.focusNode].flatMap((node) => {
      const block = node && this.root.contains(node) ? this.blockOf(node) : null;
      return block instanceof Element ? [block] : [];
    });
    const at = ends.map((block) => this.index.get(block) ?? -1);
    const selected = new Set<Element>(ends);
    if (at.length === 2 && at.every((i) => i >= 0)) {
      for (let i = Math.min(...at) - 1; i <= Math.max(...at) + 1; i++) {
        const block = this.blocks[i];
        if (block instanceof Element) selected.add(block);
      }
    }
    for (const drawn of this.root.querySelectorAll(`:scope > .${SELECTED_BLOCK}`)) {
      if (!selected.has(drawn)) drawn.classList.remove(SELECTED_BLOCK);
    }
    for (const block of selected) {
      if (!block.classList.contains(SELECTED_BLOCK) && this.selectBlock(block)) this.shownNow();
    }
  }

  /** Shows `text`, one element per line in blocks of lines, outside the field's undo history. */
  fill(text: string): void {
    const lines = text.split("\n");
    const blockLines: string[][] = [];
    let at = 0;
    for (const size of blockSizes(lines, LINES_PER_BLOCK, BLOCK_CHARACTERS)) blockLines.push(lines.slice(at, (at += size)));
    this.texts = blockLines.map((block) => block.join("\n"));
    this.lines = blockLines.map((block) => block.length);
    // Every block is taken to be of the average height until drawn, which
    // keeps the field's whole height about right.
    this.guess = estimatedHeight(lines, this.wrapping()) / blockLines.length;
    this.root.style.setProperty(GUESS_VARIABLE, `${this.guess}px`);
    // The field opens at its top: the blocks of its first two screenfuls are
    // shown at once, the others once they come near the view.
    const shown = Math.ceil((2 * this.root.clientHeight) / Math.max(this.guess, 1));
    this.blocks = blockLines.map((block, i) => (i < shown ? linesBlock(block) : unseenBlock(this.texts[i] ?? "")));
    this.nearness.disconnect();
    for (const block of this.blocks.slice(shown)) if (block instanceof Element) this.nearness.observe(block);
    this.root.replaceChildren(...this.blocks);
    this.reindex();
    this.records();
  }

  private records(): MutationRecord[] {
    const records = this.delivered.concat(this.observer.takeRecords());
    this.delivered = [];
    return records;
  }

  /**
   * The whole text: each block's as it was read when an edit last touched
   * it, so that a save costs the edit, not the chapter.
   */
  read(): string {
    this.takeEdit();
    return this.texts.join("\n");
  }

  /** The blocks in order, for a layer drawn in step with them. */
  layout(): FieldBlock[] {
    return this.blocks.map((block, i) => ({
      block,
      lines: this.lines[i] ?? 1,
      guess: this.guess,
      near: !(block instanceof Element && block.classList.contains(UNSEEN_BLOCK)),
    }));
  }

  // How the field wraps: its text's width, and the average width of a
  // character of prose in its font.
  private wrapping(): Wrapping {
    const style = getComputedStyle(this.root);
    const fontSize = parseFloat(style.fontSize) || 16;
    const rowHeight = parseFloat(style.lineHeight) || fontSize * 1.2;
    const width = this.root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const context = document.createElement("canvas").getContext("2d");
    let characterWidth = fontSize / 2;
    if (context) {
      context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      characterWidth = context.measureText(SAMPLE_PROSE).width / SAMPLE_PROSE.length || characterWidth;
    }
    // A row breaks before the word that does not fit: half a word is lost on average.
    return { charactersPerRow: Math.floor(width / characterWidth) - 3, rowHeight };
  }

  /**
   * What the page's edits since the last call replaced, in the text's terms;
   * null when nothing changed. Only the blocks the edits touched are read.
   */
  takeEdit(): Replacement | null {
    const records = this.records();
    if (records.length === 0) return null;
    const dirty = new Set<Node>();
    let moved = false;
    for (const record of records) {
      if (record.target === this.root) {
        moved = true;
        record.addedNodes.forEach((node) => dirty.add(node));
        continue;
      }
      const block = this.blockOf(record.target);
      if (block) dirty.add(block);
    }
    if (moved || [...dirty].some((block) => !this.index.has(block))) return this.restructured(dirty);
    let from = this.blocks.length;
    let to = 0;
    for (const block of dirty) {
      const at = this.index.get(block) ?? 0;
      from = Math.min(from, at);
      to = Math.max(to, at + 1);
    }
    if (from >= to) return null;
    return this.replaceBlocks(from, to, this.blocks.slice(from, to));
  }

  /** The selection as positions in the text, start first; null when it is not in the field. */
  selection(): { start: number; end: number } | null {
    const selection = document.getSelection();
    if (!selection || selection.rangeCount === 0) return null;
    const range = selection.getRangeAt(0);
    if (!this.root.contains(range.startContainer) || !this.root.contains(range.endContainer)) return null;
    const start = this.positionOf(range.startContainer, range.startOffset);
    const end = range.collapsed ? start : this.positionOf(range.endContainer, range.endOffset);
    return { start, end };
  }

  /** Selects from `start` to `end` (positions in the text). */
  select(start: number, end = start): void {
    this.layOut(Math.min(start, end), Math.max(start, end));
    const [anchor, anchorOffset] = this.pointAt(start);
    const [focus, focusOffset] = end === start ? [anchor, anchorOffset] : this.pointAt(end);
    document.getSelection()?.setBaseAndExtent(anchor, anchorOffset, focus, focusOffset);
    this.drawSelectedBlocks();
  }

  private reindex(): void {
    this.index = new Map(this.blocks.map((block, i) => [block, i]));
  }

  /** The block of the field that holds `node`, if it is in the field. */
  private blockOf(node: Node): Node | null {
    let at: Node | null = node;
    while (at && at.parentNode !== this.root) at = at.parentNode;
    return at;
  }

  private replaceBlocks(from: number, to: number, replacement: Node[]): Replacement {
    const texts = replacement.map(blockText);
    const edit = blockEdit(this.texts, from, to, texts);
    this.texts.splice(from, to - from, ...texts);
    this.lines.splice(from, to - from, ...texts.map(lineCount));
    if (to - from !== replacement.length || replacement.some((block, i) => block !== this.blocks[from + i])) {
      this.blocks.splice(from, to - from, ...replacement);
      this.reindex();
    }
    return edit;
  }

  // Blocks came or went: the changed run lies between the blocks that are
  // still the same, untouched, at both ends.
  private restructured(dirty: Set<Node>): Replacement | null {
    this.keepInBlocks();
    for (const record of this.records()) {
      record.addedNodes.forEach((node) => dirty.add(node));
    }
    const now = Array.from(this.root.childNodes);
    const old = this.blocks;
    const same = (a: Node | undefined, b: Node | undefined) => a === b && a !== undefined && !dirty.has(a);
    let from = 0;
    while (from < old.length && from < now.length && same(old[from], now[from])) from++;
    let oldEnd = old.length;
    let newEnd = now.length;
    while (oldEnd > from && newEnd > from && same(old[oldEnd - 1], now[newEnd - 1])) oldEnd--, newEnd--;
    if (from === oldEnd && from === newEnd) return null;
    return this.replaceBlocks(from, oldEnd, now.slice(from, newEnd));
  }

  // Text or line breaks straight in the field (the page puts them there when
  // everything was deleted) are moved into a block of their own, and an empty
  // field gets its one empty block back, so that every line is a block.
  private keepInBlocks(): void {
    const selection = document.getSelection();
    const { anchorNode, anchorOffset, focusNode, focusOffset } = selection ?? {};
    let changed = false;
    let run: HTMLElement | null = null;
    for (let child = this.root.firstChild; child; ) {
      const next = child.nextSibling;
      if (isBlock(child)) {
        run = null;
      } else {
        if (!run) {
          run = document.createElement("div");
          this.root.insertBefore(run, child);
        }
        run.append(child);
        changed = true;
      }
      child = next;
    }
    if (!this.root.firstChild) {
      this.root.append(lineBlock(""));
      changed = true;
    }
    if (changed && anchorNode && focusNode && anchorNode.isConnected && focusNode.isConnected) {
      selection?.setBaseAndExtent(anchorNode, anchorOffset ?? 0, focusNode, focusOffset ?? 0);
    }
  }

  private positionOf(node: Node, offset: number): number {
    if (node === this.root) return offset >= this.blocks.length ? blockStart(this.texts, this.blocks.length) - 1 : blockStart(this.texts, offset);
    const block = this.blockOf(node);
    const index = block ? this.index.get(block) : undefined;
    if (!block || index === undefined) return 0;
    const length = this.texts[index]?.length ?? 0;
    const within = offsetInLines(block, node, offset) ?? offsetIn(block, node, offset);
    return blockStart(this.texts, index) + Math.min(within, length);
  }

  /** The page's point for a position in the text. */
  private pointAt(position: number): [Node, number] {
    const { index, offset } = blockAt(this.texts, position);
    const block = this.blocks[index];
    return block ? pointIn(block, offset) : [this.root, 0];
  }
}

/** The length of a line element holding one text or one line break; null for anything else. */
function plainLineLength(line: Node): number | null {
  if (!isBlock(line)) return null;
  const only = line.firstChild;
  if (!only || only !== line.lastChild) return null;
  if (only instanceof Text) return only.length;
  return only.nodeName === "BR" ? 0 : null;
}

/**
 * A point as an offset into its block's text, counted line by line where the
 * block is a one-line text or plain line elements up to the point; null
 * where it holds anything else.
 */
function offsetInLines(block: Node, node: Node, offset: number): number | null {
  if (node instanceof Text && node.parentNode === block && block.firstChild === block.lastChild) return offset;
  let at = 0;
  for (let line = block.firstChild; line; line = line.nextSibling) {
    const length = plainLineLength(line);
    if (length === null) return null;
    if (node === line) return at + (offset > 0 ? length : 0);
    if (node === line.firstChild) return node instanceof Text ? at + offset : null;
    at += length + 1;
  }
  return null;
}

/**
 * The offset into a block's text of the page's point (`node`, `offset`),
 * read as contentsText reads it. The line the point is in stays open: a copy
 * of the block up to the point would close it with a line feed that lies
 * after the point.
 */
function offsetIn(block: Node, node: Node, offset: number): number {
  const before = node instanceof Text ? null : (node.childNodes[offset] ?? null);
  let at = 0;
  let lineOpen = false;
  // True once the point is reached.
  const walk = (parent: Node): boolean => {
    for (let child = parent.firstChild; child; child = child.nextSibling) {
      if (child === before) return true;
      if (child instanceof Text) {
        if (child === node) {
          at += offset;
          return true;
        }
        if (child.length === 0) continue;
        at += child.length;
        lineOpen = true;
      } else if (child.nodeName === "BR") {
        at += 1;
        lineOpen = false;
      } else if (isBlock(child)) {
        if (lineOpen) (at += 1), (lineOpen = false);
        if (walk(child)) return true;
        if (lineOpen) (at += 1), (lineOpen = false);
      } else if (walk(child)) {
        return true;
      }
    }
    return parent === node;
  };
  walk(block);
  return at;
}

/** The page's point at `offset` into a block's text, read as contentsText reads it. */
function pointIn(block: Node, offset: number): [Node, number] {
  let at = 0;
  let lineOpen = false;
  const walk = (parent: Node): [Node, number] | null => {
    for (let child = parent.firstChild; child; child = child.nextSibling) {
      if (child instanceof Text) {
        if (child.length === 0) continue;
        if (offset <= at + child.length) return [child, offset - at];
        at += child.length;
        lineOpen = true;
      } else if (child.nodeName === "BR") {
        if (offset === at) return [parent, childIndex(child)];
        at += 1;
        lineOpen = false;
      } else if (isBlock(child)) {
        if (lineOpen) {
          if (offset === at) return [parent, childIndex(child)];
          at += 1;
          lineOpen = false;
        }
        const inside = walk(child);
        if (inside) return inside;
        if (lineOpen) {
          if (offset === at) return [child, child.childNodes.length];
          at += 1;
          lineOpen = false;
        }
      } else {
        const inside = walk(child);
        if (inside) return inside;
      }
    }
    return null;
  };
  return walk(block) ?? [block, block.childNodes.length];
}

function childIndex(node: Node): number {
  let index = 0;
  for (let at = node.previousSibling; at; at = at.previousSibling) index++;
  return index;
}
