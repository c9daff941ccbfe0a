// The layer beneath the body field that draws its text: the field's own
// letters are transparent, so what the writer sees is this layer, cut into
// sentence segments that can fade, with a marker where the caret is.
//
// It writes its elements itself rather than through React: a keystroke then
// touches only the line it changed (and the lines whose fading or marker
// changed), with no render of the whole list of lines in between.
//
// Its blocks of lines follow the field's, one for one, each as high as the
// field's block beside it: far from view neither is laid out
// (content-visibility), and every line stays level with the field's however
// much of either the page has laid out. A block's lines are made only once
// the field's block beside it has come near the view.

import type { FieldBlock } from "./BodyField";
import {
  commonPrefix,
  commonSuffix,
  type FadeRule,
  lineSpans,
  type OverlayLine,
  OverlayModel,
  type OverlayOptions,
  type Piece,
  pieceFade,
} from "./overlay";
import type { Replacement } from "../model/text-edit";

const MARKER_CLASS = "caret-marker";

type TextPiece = Exclude<Piece, { marker: string }>;

interface DrawnLine {
  line: OverlayLine;
  element: HTMLElement;
}

interface DrawnChunk {
  element: HTMLElement;
  lines: HTMLElement[];
}

export class SegmentOverlay {
  private readonly model = new OverlayModel();
  private lines = new Map<number, DrawnLine>();
  // Keyed by the field's block each follows (by place when there are none).
  private chunks = new Map<unknown, DrawnChunk>();
  private chunkOrder: HTMLElement[] = [];
  private marker: HTMLElement | null = null;
  private readonly fieldSizes = new ResizeObserver((entries) => {
    for (const entry of entries) {
      const chunk = this.chunks.get(entry.target);
      if (!chunk) continue;
      sizeAs(chunk.element, entry.contentRect.height);
    }
    this.onResize();
  });
  private watched = new Set<Element>();

  /**
   * `onResize` runs when blocks of the field took other heights (drawn for
   * the first time, or a line wrapping anew): what stood on screen may have moved.
   */
  constructor(
    private readonly root: HTMLElement,
    private readonly onResize: () => void = () => undefined,
  ) {}

  /**
   * Draws the body for this caret and these aids, changing only what differs
   * from the last drawing; `change` is the edit since then, when known;
   * `blocks` are the field's blocks, whose lines the overlay's blocks hold.
   */
  draw(
    body: string,
    caret: number,
    options: OverlayOptions,
    change: Replacement | null = null,
    blocks: readonly FieldBlock[] = [],
  ): void {
    const { line, keys, starts, fades } = this.model.update(body, caret, options, change);
    const drawnLines = new Map<number, DrawnLine>();
    const drawnChunks = new Map<unknown, DrawnChunk>();
    const order: HTMLElement[] = [];
    lineSpans(
      blocks.map((block) => block.lines),
      keys.length,
    ).forEach(({ from, to }, index) => {
      const fieldBlock = blocks[index];
      const key = fieldBlock?.block ?? index;
      const chunk = this.chunks.get(key) ?? newChunk(fieldBlock?.guess);
      const elements: HTMLElement[] = [];
      // A block the field has not shown yet is drawn empty, at its height.
      const end = fieldBlock?.near === false ? from : to;
      for (let i = from; i < end; i++) {
        const lineKey = keys[i] ?? 0;
        const drawn = this.drawLine(this.lines.get(lineKey), line(i), starts[i] ?? 0, fades);
        drawnLines.set(lineKey, drawn);
        elements.push(drawn.element);
      }
      if (!sameItems(chunk.lines, elements)) placeChildren(chunk.element, elements);
      drawnChunks.set(key, { element: chunk.element, lines: elements });
      order.push(chunk.element);
    });
    if (!sameItems(this.chunkOrder, order)) placeChildren(this.root, order);
    this.lines = drawnLines;
    this.chunks = drawnChunks;
    this.chunkOrder = order;
    this.watch(blocks);
  }

  // The heights of the field's blocks the page has laid out: the others
  // keep their guess, and a block watched is reported once at least.
  private watch(blocks: readonly FieldBlock[]): void {
    const now = new Set<Element>();
    for (const { block, near } of blocks) if (near && block instanceof Element) now.add(block);
    for (const block of this.watched) if (!now.has(block)) this.fieldSizes.unobserve(block);
    for (const block of now) if (!this.watched.has(block)) this.fieldSizes.observe(block);
    this.watched = now;
  }

  /** The caret marker, when the typewriter aid draws one. */
  private caretMarker(): HTMLElement | null {
    const known = this.marker;
    if (known?.isConnected && known.className === MARKER_CLASS) return known;
    this.marker = this.root.querySelector<HTMLElement>(`.${MARKER_CLASS}`);
    return this.marker;
  }

  /**
   * How far the middle of the caret marker's line is from the top of the
   * overlay's text; null without a marker. Its block, contained, is the
   * marker's offset parent, so the offsets are added up to the overlay.
   */
  caretMiddle(): number | null {
    const marker = this.caretMarker();
    if (!marker) return null;
    let top = marker.offsetHeight / 2;
    for (let at: HTMLElement | null = marker; at && at !== this.root; at = at.offsetParent as HTMLElement | null) {
      top += at.offsetTop;
    }
    return top;
  }

  private drawLine(drawn: DrawnLine | undefined, line: OverlayLine, start: number, fades: FadeRule | null): DrawnLine {
    if (drawn?.line === line) return drawn;
    const element = drawn?.element ?? lineElement();
    this.drawPieces(element, drawn?.line.pieces ?? [], line.pieces, start, fades);
    return { line, element };
  }

  // A line's nodes are its pieces, one each, in order: `before` says what
  // they draw, so nothing is read back from the page. Nodes are reused by
  // position; which pieces fade is told by the segments, not by the nodes.
  private drawPieces(
    element: HTMLElement,
    before: readonly Piece[],
    pieces: readonly Piece[],
    start: number,
    fades: FadeRule | null,
  ): void {
    let node = element.firstChild;
    let old = 0;
    let at = start;
    for (const piece of pieces) {
      const wanted = pieceNode(node, before[old], piece);
      if ("marker" in piece) {
        this.marker = wanted as HTMLElement;
      } else {
        settleFade(wanted, wanted === node ? before[old] : undefined, piece, at, fades);
        at += piece.text.length;
      }
      if (wanted === node) {
        node = node.nextSibling;
        old++;
      } else {
        element.insertBefore(wanted, node);
      }
    }
    while (node) {
      const next = node.nextSibling;
      node.remove();
      node = next;
    }
  }
}

/** A block of the overlay, as high as the field's guess until the field's block is measured. */
function newChunk(guess: number | undefined): DrawnChunk {
  const element = document.createElement("div");
  if (guess !== undefined) sizeAs(element, guess);
  return { element, lines: [] };
}

/**
 * A block of the overlay is as high as the field's beside it, laid out or
 * not: the field's may stand at a guessed height where the overlay's would
 * lay out its lines, and the other way round.
 */
function sizeAs(chunk: HTMLElement, height: number): void {
  chunk.style.height = `${height}px`;
  chunk.style.containIntrinsicBlockSize = `${height}px`;
}

function lineElement(): HTMLElement {
  const element = document.createElement("div");
  element.className = "line";
  return element;
}

/** A piece's text and class; a bare text node has no class. */
function look(piece: Piece): { text: string; className: string } {
  return "marker" in piece ? { text: piece.marker, className: MARKER_CLASS } : piece;
}

/**
 * `node`, which draws `drawn`, changed to draw `piece` when both are of the
 * same kind (text node or element), otherwise a new node.
 */
function pieceNode(node: ChildNode | null, drawn: Piece | undefined, piece: Piece): Node {
  const { text, className } = look(piece);
  const was = drawn && look(drawn);
  if (node && was && (was.className === "") === (className === "")) {
    if (className !== was.className) (node as HTMLElement).className = className;
    if (text !== was.text) retext(node, was.text, text);
    return node;
  }
  if (className === "") return document.createTextNode(text);
  const span = document.createElement("span");
  span.className = className;
  span.textContent = text;
  return span;
}

/**
 * Changes the text `node` draws from `was` to `text` by replacing only the
 * stretch that differs: the page then measures the rest of the text again
 * from what it knew, where new text would be measured whole.
 */
function retext(node: ChildNode, was: string, text: string): void {
  const target = node instanceof Text ? node : node.firstChild;
  if (!(target instanceof Text) || target.length !== was.length) {
    node.textContent = text;
    return;
  }
  const start = commonPrefix(was, text);
  const end = commonSuffix(was, text, Math.min(was.length, text.length) - start);
  target.replaceData(start, was.length - start - end, text.slice(start, text.length - end));
}

const FADE: KeyframeAnimationOptions = { duration: 250, easing: "ease" };
const DIM_OPACITY = 0.28;

// Each segment's fade, kept here because asking the element for its
// animations brings the whole page's style up to date in the middle of a
// keystroke.
const runningFades = new WeakMap<HTMLElement, Animation>();

/**
 * Starts the fade of a piece drawn from `at`, if it fades; otherwise a node
 * reused from another class ends whatever fade it ran.
 */
function settleFade(node: Node, drawn: Piece | undefined, piece: TextPiece, at: number, rule: FadeRule | null): void {
  const direction = pieceFade(rule, at, at + piece.text.length, piece.className);
  if (direction) fade(node as HTMLElement, direction);
  else if (drawn && look(drawn).className !== piece.className) stopFade(node as HTMLElement);
}

/** Ends a segment's fade, leaving it drawn as its class says. */
function stopFade(span: HTMLElement): void {
  runningFades.get(span)?.cancel();
  runningFades.delete(span);
  span.removeAttribute("style");
}

/**
 * A segment that starts or stops being the active one fades over 0.25 s. The
 * fade animates opacity rather than colour: an opacity animation runs beside
 * the page, where a colour transition would lay out and paint the text again
 * on every frame while the writer types. A fading-out segment keeps the full
 * colour until its fade ends, then takes the faded colour of its class.
 */
function fade(span: HTMLElement, direction: "in" | "out"): void {
  stopFade(span);
  const dims = direction === "out";
  if (dims) span.style.color = "inherit";
  const animation = span.animate(
    dims ? [{ opacity: 1 }, { opacity: DIM_OPACITY }] : [{ opacity: DIM_OPACITY }, { opacity: 1 }],
    FADE,
  );
  runningFades.set(span, animation);
  if (dims) animation.onfinish = () => span.removeAttribute("style");
}

const sameItems = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, i) => item === b[i]);

/**
 * Makes `parent`'s children exactly `wanted`, in order, moving as few as
 * possible: a moved element is laid out anew.
 */
function placeChildren(parent: Node, wanted: readonly Node[]): void {
  const keep = new Set(wanted);
  for (let child = parent.firstChild; child; ) {
    const next = child.nextSibling;
    if (!keep.has(child)) child.remove();
    child = next;
  }
  let current = parent.firstChild;
  for (const node of wanted) {
    if (node === current) current = current.nextSibling;
    else parent.insertBefore(node, current);
  }
}
