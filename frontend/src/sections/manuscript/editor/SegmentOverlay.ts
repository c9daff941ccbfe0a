// The layer beneath the body field that draws its text: the field's own
// letters are transparent, so what the writer sees is this layer, cut into
// sentence segments that can fade, with a marker where the caret is.
//
// It writes its elements itself rather than through React: a keystroke then
// touches only the line it changed (and the lines whose fading or marker
// changed), with no render of the whole list of lines in between.

import { LineChunks, type OverlayLine, OverlayModel, type OverlayOptions, type Piece } from "./overlay";

const MARKER_CLASS = "caret-marker";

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
  private readonly grouping = new LineChunks();
  private lines = new Map<number, DrawnLine>();
  private chunks = new Map<number, DrawnChunk>();
  private chunkOrder: HTMLElement[] = [];
  private marker: HTMLElement | null = null;

  constructor(private readonly root: HTMLElement) {}

  /** Draws the body for this caret and these aids, changing only what differs from the last drawing. */
  draw(body: string, caret: number, options: OverlayOptions): void {
    const { lines, keys } = this.model.update(body, caret, options);
    const drawnLines = new Map<number, DrawnLine>();
    const drawnChunks = new Map<number, DrawnChunk>();
    const order: HTMLElement[] = [];
    for (const { key, from, to } of this.grouping.group(keys)) {
      const chunk = this.chunks.get(key) ?? { element: document.createElement("div"), lines: [] };
      const elements: HTMLElement[] = [];
      for (let i = from; i < to; i++) {
        const lineKey = keys[i] ?? 0;
        const drawn = this.drawLine(this.lines.get(lineKey), lines[i] ?? { text: "", pieces: [] });
        drawnLines.set(lineKey, drawn);
        elements.push(drawn.element);
      }
      if (!sameItems(chunk.lines, elements)) placeChildren(chunk.element, elements);
      drawnChunks.set(key, { element: chunk.element, lines: elements });
      order.push(chunk.element);
    }
    if (!sameItems(this.chunkOrder, order)) placeChildren(this.root, order);
    this.lines = drawnLines;
    this.chunks = drawnChunks;
    this.chunkOrder = order;
  }

  /** The caret marker, when the typewriter aid draws one. */
  caretMarker(): HTMLElement | null {
    const known = this.marker;
    if (known?.isConnected && known.className === MARKER_CLASS) return known;
    this.marker = this.root.querySelector<HTMLElement>(`.${MARKER_CLASS}`);
    return this.marker;
  }

  private drawLine(drawn: DrawnLine | undefined, line: OverlayLine): DrawnLine {
    if (drawn?.line === line) return drawn;
    const element = drawn?.element ?? lineElement();
    this.drawPieces(element, drawn?.line.pieces ?? [], line.pieces);
    return { line, element };
  }

  // A line's nodes are its pieces, one each, in order: `before` says what
  // they draw, so nothing is read back from the page. Pieces are matched by
  // position, so that a segment whose fading changes keeps its element and
  // fades.
  private drawPieces(element: HTMLElement, before: readonly Piece[], pieces: readonly Piece[]): void {
    let node = element.firstChild;
    let old = 0;
    for (const piece of pieces) {
      const wanted = pieceNode(node, before[old], piece);
      if (wanted === node) {
        node = node.nextSibling;
        old++;
      } else {
        element.insertBefore(wanted, node);
      }
      if ("marker" in piece) this.marker = wanted as HTMLElement;
    }
    while (node) {
      const next = node.nextSibling;
      node.remove();
      node = next;
    }
  }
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
    if (className !== was.className) {
      (node as HTMLElement).className = className;
      fade(node as HTMLElement, was.className, className);
    }
    if (text !== was.text) node.textContent = text;
    return node;
  }
  if (className === "") return document.createTextNode(text);
  const span = document.createElement("span");
  span.className = className;
  span.textContent = text;
  return span;
}

const FADE: KeyframeAnimationOptions = { duration: 250, easing: "ease" };
const DIM_OPACITY = 0.28;

// Each segment's fade, kept here because asking the element for its
// animations brings the whole page's style up to date in the middle of a
// keystroke.
const fades = new WeakMap<HTMLElement, Animation>();

/**
 * A segment that starts or stops being the active one fades over 0.25 s. The
 * fade animates opacity rather than colour: an opacity animation runs beside
 * the page, where a colour transition would lay out and paint the text again
 * on every frame while the writer types. A fading-out segment keeps the full
 * colour until its fade ends, then takes the faded colour of its class.
 */
function fade(span: HTMLElement, was: string, now: string): void {
  const dims = was.includes("active") && now.includes("dim");
  const lights = was.includes("dim") && now.includes("active");
  fades.get(span)?.cancel();
  fades.delete(span);
  span.removeAttribute("style");
  if (!dims && !lights) return;
  if (dims) span.style.color = "inherit";
  const animation = span.animate(
    dims ? [{ opacity: 1 }, { opacity: DIM_OPACITY }] : [{ opacity: DIM_OPACITY }, { opacity: 1 }],
    FADE,
  );
  fades.set(span, animation);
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
