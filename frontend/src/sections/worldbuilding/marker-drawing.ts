// Draws a map's markers on a canvas over the image, at one size on screen
// whatever the zoom. Each pin and label is painted once into a small bitmap
// and then only copied at whole screen pixels, so a frame of a thousand
// markers costs little more than the image beneath them.

import { pinGlyphs, regionCentroid, type AtlasMap, type MapPin, type MapPoint } from "../../model/atlas";
import { trimSpace } from "../../model/document";
import { clipPolygon, type MapView, type Point, type Size } from "./atlas-geometry";
import { isShown, type MarkerFilter, type MarkerRef } from "./atlas-rules";
import { strandOffsets, strokeOutline } from "./dashed-outline";
import { seenBoxes } from "./marker-cover";
import { PointGrid } from "./marker-grid";
import type { Box, DrawnMarkers } from "./marker-hits";

export interface MarkerScene {
  map: AtlasMap;
  image: Size;
  filter: MarkerFilter;
  selection: MarkerRef | null;
  /** The draft of a territory being traced, when tracing. */
  draft: readonly MapPoint[] | null;
}

export interface Theme {
  text: string;
  accent: string;
  sans: string;
  serif: string;
}

const PIN_HEIGHT = 20;
const PIN_PADDING = 7;
const LABEL_HEIGHT = 22;
const GLYPH_SIZE = 10;
const PIN_FILL = "rgba(17, 17, 19, 0.85)";
const PIN_TEXT_SIZE = 12;

/** A picture in screen pixels, and the size of its box in viewport pixels. */
interface Picture extends Size {
  bitmap: ImageBitmap;
}

type Paint = (draw: OffscreenCanvasRenderingContext2D) => void;

/** Pictures of pins and labels, kept while their look stays the same. */
export class MarkerPictures {
  private readonly pictures = new Map<string, Picture>();
  /** Each pin's picture when not selected, found without building its key. */
  private readonly pinPictures = new WeakMap<MapPin, Picture>();
  private readonly pinWidths = new WeakMap<MapPin, number>();
  /** Where each picture is painted before it is taken as a bitmap. */
  private readonly easel = new OffscreenCanvas(1, 1);
  private readonly draw = this.easel.getContext("2d");
  private readonly glyphWidths = new Map<string, number>();
  /** The font last set on the easel: setting one costs more than measuring with it. */
  private font = "";
  /** How long a frame may spend measuring and making pictures, and until when this one may. */
  private budget = Infinity;
  private makeUntil: number | undefined;
  /** Whether something wanted since the frame began was left for a later one. */
  deferred = false;

  constructor(
    private readonly theme: Theme,
    /** Screen pixels to a viewport pixel. */
    readonly scale: number,
  ) {}

  /** Begins a frame that may spend `budget` milliseconds measuring and making pictures, from the first. */
  beginFrame(budget: number): void {
    this.budget = budget;
    this.makeUntil = undefined;
    this.deferred = false;
  }

  pin(pin: MapPin, selected: boolean): Picture | null {
    const held = selected ? undefined : this.pinPictures.get(pin);
    if (held) return held;
    const picture = this.pinPicture(pin, selected);
    if (picture && !selected) this.pinPictures.set(pin, picture);
    return picture;
  }

  /**
   * How wide a pin's picture is, in viewport pixels: measured once for each
   * pin, or null when the measuring is left for a later frame.
   */
  pinWidth(pin: MapPin): number | null {
    return this.pinWidths.get(pin) ?? (this.mayMake() ? this.measurePin(pin) : null);
  }

  /** Whether this frame may still measure or paint something new; a no leaves the frame unfinished. */
  private mayMake(): boolean {
    this.makeUntil ??= performance.now() + this.budget;
    if (performance.now() <= this.makeUntil) return true;
    this.deferred = true;
    return false;
  }

  private measurePin(pin: MapPin): number {
    let width = this.pinWidths.get(pin);
    if (width === undefined) {
      const label = pin.label === "" ? 0 : this.textWidth(pin.label, PIN_TEXT_SIZE) + 4;
      width = Math.ceil(this.glyphWidth(pinGlyphs[pin.type]) + label + 2 * PIN_PADDING);
      this.pinWidths.set(pin, width);
    }
    return width;
  }

  private glyphWidth(glyph: string): number {
    let width = this.glyphWidths.get(glyph);
    if (width === undefined) {
      width = this.textWidth(glyph, GLYPH_SIZE);
      this.glyphWidths.set(glyph, width);
    }
    return width;
  }

  private textWidth(text: string, size: number): number {
    if (!this.draw) return 0;
    const font = `${size}px ${this.theme.sans}`;
    if (font !== this.font) this.draw.font = this.font = font;
    return this.draw.measureText(text).width;
  }

  private pinPicture(pin: MapPin, selected: boolean): Picture | null {
    const glyph = pinGlyphs[pin.type];
    return this.picture(`p${selected ? 1 : 0}${glyph}${pin.label}`, () => {
      const glyphFont = `${GLYPH_SIZE}px ${this.theme.sans}`;
      const glyphWidth = this.glyphWidth(glyph);
      const width = this.measurePin(pin);
      return {
        width,
        height: PIN_HEIGHT,
        paint: (draw) => {
          draw.fillStyle = PIN_FILL;
          draw.strokeStyle = selected ? this.theme.accent : "rgba(0, 0, 0, 0.5)";
          draw.lineWidth = 1;
          roundedBox(draw, 0.5, 0.5, width - 1, PIN_HEIGHT - 1, (PIN_HEIGHT - 1) / 2);
          draw.fill();
          draw.stroke();
          draw.textBaseline = "middle";
          draw.font = glyphFont;
          draw.fillStyle = this.theme.accent;
          draw.fillText(glyph, PIN_PADDING, PIN_HEIGHT / 2);
          if (pin.label !== "") {
            draw.font = `${PIN_TEXT_SIZE}px ${this.theme.sans}`;
            draw.fillStyle = this.theme.text;
            draw.fillText(pin.label, PIN_PADDING + glyphWidth + 4, PIN_HEIGHT / 2 + 0.5);
          }
        },
      };
    });
  }

  label(text: string, color: string, selected: boolean): Picture | null {
    const shown = text.toUpperCase();
    return this.picture(`l${selected ? 1 : 0}${color}\n${shown}`, (context) => {
      context.font = `14px ${this.theme.serif}`;
      const width = Math.ceil(context.measureText(shown).width + 14);
      return {
        width,
        height: LABEL_HEIGHT,
        paint: (draw) => {
          if (selected) {
            draw.strokeStyle = this.theme.accent;
            roundedBox(draw, 0.5, 0.5, width - 1, LABEL_HEIGHT - 1, 4);
            draw.stroke();
          }
          draw.font = `14px ${this.theme.serif}`;
          draw.textBaseline = "middle";
          draw.shadowColor = "#000";
          draw.shadowBlur = 3;
          draw.fillStyle = color;
          draw.fillText(shown, 7, LABEL_HEIGHT / 2 + 1);
        },
      };
    });
  }

  // A bitmap of its own for each picture: copied whole at whole screen pixels
  // it is copied as it is, where a part of a shared sheet would be sampled
  // pixel by pixel, at half as much again.
  private picture(
    key: string,
    measure: (draw: OffscreenCanvasRenderingContext2D) => { width: number; height: number; paint: Paint },
  ): Picture | null {
    const held = this.pictures.get(key);
    if (held) return held;
    const { draw, easel } = this;
    if (!draw || !this.mayMake()) return null;
    const { width, height, paint } = measure(draw);
    easel.width = Math.ceil(width * this.scale);
    easel.height = Math.ceil(height * this.scale);
    draw.scale(this.scale, this.scale);
    paint(draw);
    // A new size starts the easel afresh, and the painting set fonts of its own.
    this.font = "";
    const picture = { bitmap: easel.transferToImageBitmap(), width, height };
    this.pictures.set(key, picture);
    return picture;
  }
}

/**
 * At most how far a pin's picture reaches to either side of its point: its
 * glyph, and its label at a generous 14 pixels a unit of text.
 */
function pinReach(pin: MapPin): number {
  return PIN_PADDING + 10 + 7 * pin.label.length;
}

interface PinIndex {
  grid: PointGrid;
  /** The farthest any pin's picture reaches to its side. */
  reach: number;
}

const pinIndexes = new WeakMap<readonly MapPin[], PinIndex>();

/** A map's pins filed by place, once for each list of pins (an edit makes a new list). */
function pinIndex(pins: readonly MapPin[]): PinIndex {
  let index = pinIndexes.get(pins);
  if (!index) {
    index = { grid: new PointGrid(pins), reach: pins.reduce((most, pin) => Math.max(most, pinReach(pin)), 0) };
    pinIndexes.set(pins, index);
  }
  return index;
}

/** The positions of the pins whose pictures may meet the area, in drawing order. */
function pinsNear(pins: readonly MapPin[], area: Box, view: MapView, image: Size): number[] {
  const { grid, reach } = pinIndex(pins);
  const across = image.width * view.zoom;
  const down = image.height * view.zoom;
  // A picture hangs above its point.
  return grid.near({
    left: (area.left - reach - view.x) / across,
    top: (area.top - view.y) / down,
    width: (area.width + 2 * reach) / across,
    height: (area.height + PIN_HEIGHT) / down,
  });
}

type Outline = Pick<CanvasRenderingContext2D, "beginPath" | "moveTo" | "arcTo" | "closePath">;

function roundedBox(draw: Outline, x: number, y: number, width: number, height: number, radius: number) {
  const r = Math.min(radius, width / 2, height / 2);
  draw.beginPath();
  draw.moveTo(x + r, y);
  draw.arcTo(x + width, y, x + width, y + height, r);
  draw.arcTo(x + width, y + height, x, y + height, r);
  draw.arcTo(x, y + height, x, y, r);
  draw.arcTo(x, y, x + width, y, r);
  draw.closePath();
}

function overlaps(box: Box, area: Box): boolean {
  return (
    box.left < area.left + area.width &&
    box.top < area.top + area.height &&
    box.left + box.width > area.left &&
    box.top + box.height > area.top
  );
}

function tracePath(draw: CanvasRenderingContext2D, points: readonly Point[], close: boolean) {
  draw.beginPath();
  points.forEach(({ x, y }, i) => (i === 0 ? draw.moveTo(x, y) : draw.lineTo(x, y)));
  if (close) draw.closePath();
}

/**
 * Draws the scene for the view over an area of a canvas (in viewport pixels;
 * the context is scaled for the screen), and tells what went where. Markers
 * wholly outside the area are skipped; pins far from it are not even looked at.
 */
export function drawMarkers(
  draw: CanvasRenderingContext2D,
  area: Box,
  view: MapView,
  scene: MarkerScene,
  pictures: MarkerPictures,
  accent: string,
): DrawnMarkers {
  const { map, image, filter, selection, draft } = scene;
  const toScreen = ({ x, y }: MapPoint): Point => ({
    x: view.x + x * image.width * view.zoom,
    y: view.y + y * image.height * view.zoom,
  });
  const isSelected = (kind: MarkerRef["kind"], id: string) => selection?.kind === kind && selection.id === id;
  const drawn: DrawnMarkers = { shapes: [], boxes: [], unfinished: false };
  draw.clearRect(area.left, area.top, area.width, area.height);

  const { scale } = pictures;
  const regions = map.regions.filter((region) => isShown(filter, { kind: "region", id: region.id }));
  // Cut a little outside the area, so the cut edges are never seen.
  const cut = { left: area.left - 8, top: area.top - 8, right: area.left + area.width + 8, bottom: area.top + area.height + 8 };
  const strands = { plain: strandOffsets(2, scale), selected: strandOffsets(3, scale) };
  draw.setLineDash([6, 4]);
  for (const region of regions) {
    const points = region.points.map(toScreen);
    const selected = isSelected("region", region.id);
    drawn.shapes.push({ marker: { kind: "region", id: region.id }, points });
    const visible = clipPolygon(points, cut);
    if (visible.length < 3) continue;
    tracePath(draw, visible, true);
    draw.globalAlpha = selected ? 0.3 : 0.14;
    draw.fillStyle = region.color;
    draw.fill();
    draw.globalAlpha = 1;
    draw.strokeStyle = region.color;
    strokeOutline(draw, visible, selected ? strands.selected : strands.plain, scale);
  }

  if (draft && draft.length > 0) {
    draw.lineJoin = "round";
    draw.setLineDash([5, 4]);
    draw.lineWidth = 2;
    draw.strokeStyle = accent;
    tracePath(draw, draft.map(toScreen), false);
    draw.stroke();
  }
  draw.setLineDash([]);

  // At whole screen pixels and at its own size a picture is copied as it is;
  // anywhere between, each of its pixels would be resampled, at twice the cost.
  const snap = (value: number) => Math.round(value * scale) / scale;
  const boxAt = ({ width, height }: Size, at: Point, hang: "bottom" | "centre"): Box => {
    const top = hang === "bottom" ? at.y - height : at.y - height / 2;
    return { left: snap(at.x - width / 2), top: snap(top), width, height };
  };
  const copy = (picture: Picture | null, box: Box, marker: MarkerRef) => {
    if (!picture || !overlaps(box, area)) return;
    const { bitmap } = picture;
    draw.drawImage(bitmap, box.left, box.top, bitmap.width / scale, bitmap.height / scale);
    drawn.boxes.push({ marker, box });
  };

  for (const region of regions) {
    if (trimSpace(region.label) === "") continue;
    const picture = pictures.label(region.label, region.color, isSelected("region", region.id));
    if (picture) copy(picture, boxAt(picture, toScreen(regionCentroid(region)), "centre"), { kind: "region", id: region.id });
  }

  if (draft) {
    draw.fillStyle = accent;
    for (const point of draft.map(toScreen)) {
      draw.beginPath();
      draw.arc(point.x, point.y, 4, 0, 2 * Math.PI);
      draw.fill();
    }
  }

  // Where thousands of pins pile up, those under others are not drawn at all.
  const pile = pinsNear(map.pins, area, view, image).flatMap((at) => {
    const pin = map.pins[at];
    if (!pin || !isShown(filter, { kind: "pin", id: pin.id })) return [];
    const width = pictures.pinWidth(pin);
    if (width === null) return [];
    const box = boxAt({ width, height: PIN_HEIGHT }, toScreen(pin), "bottom");
    return overlaps(box, area) ? [{ pin, box }] : [];
  });
  const seen = seenBoxes(pile.map(({ box }) => box));
  pile.forEach(({ pin, box }, at) => {
    if (!seen[at]) return;
    const marker: MarkerRef = { kind: "pin", id: pin.id };
    const picture = pictures.pin(pin, isSelected("pin", pin.id));
    if (picture) return copy(picture, box, marker);
    // Its picture comes in a later frame; meanwhile its plain shape keeps its place.
    draw.fillStyle = PIN_FILL;
    roundedBox(draw, box.left + 0.5, box.top + 0.5, box.width - 1, box.height - 1, (box.height - 1) / 2);
    draw.fill();
    drawn.boxes.push({ marker, box });
  });
  return { ...drawn, unfinished: pictures.deferred };
}
