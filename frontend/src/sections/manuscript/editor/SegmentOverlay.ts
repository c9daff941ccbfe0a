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
    this.drawPieces(element, line.pieces);
    return { line, element };
  }

  // Pieces are matched to the line's nodes by position, so that a segment
  // whose fading changes keeps its element and its transition runs.
  private drawPieces(element: HTMLElement, pieces: readonly Piece[]): void {
    let node = element.firstChild;
    for (const piece of pieces) {
      const wanted = pieceNode(node, piece);
      if (wanted !== node) element.insertBefore(wanted, node);
      else node = node.nextSibling;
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

/** `node` changed to draw `piece` when it is of the same kind, otherwise a new node. */
function pieceNode(node: ChildNode | null, piece: Piece): Node {
  const text = "marker" in piece ? piece.marker : piece.text;
  const className = "marker" in piece ? MARKER_CLASS : piece.className;
  if (className === "") {
    if (node instanceof Text) {
      if (node.data !== text) node.data = text;
      return node;
    }
    return document.createTextNode(text);
  }
  if (node instanceof HTMLSpanElement) {
    if (node.className !== className) {
      const was = node.className;
      node.className = className;
      fade(node, was, className);
    }
    if (node.textContent !== text) node.textContent = text;
    return node;
  }
  const span = document.createElement("span");
  span.className = className;
  span.textContent = text;
  return span;
}

const FADE: KeyframeAnimationOptions = { duration: 250, easing: "ease" };
const DIM_OPACITY = 0.28;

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
  for (const running of span.getAnimations()) running.cancel();
  span.removeAttribute("style");
  if (!dims && !lights) return;
  if (dims) span.style.color = "inherit";
  const animation = span.animate(
    dims ? [{ opacity: 1 }, { opacity: DIM_OPACITY }] : [{ opacity: DIM_OPACITY }, { opacity: 1 }],
    FADE,
  );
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
