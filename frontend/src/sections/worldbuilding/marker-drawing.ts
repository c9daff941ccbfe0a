// Draws a map's markers on a canvas over the image, at one size on screen
// whatever the zoom. Each pin and label is painted once into a small picture
// on a shared sheet and then only copied at whole screen pixels, so a frame
// of a thousand markers costs little more than the image beneath them.

import { pinGlyphs, regionCentroid, type AtlasMap, type MapPin, type MapPoint } from "../../model/atlas";
import { trimSpace } from "../../model/document";
import { clipPolygon, type MapView, type Point, type Size } from "./atlas-geometry";
import { isShown, type MarkerFilter, type MarkerRef } from "./atlas-rules";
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

/** Pictures are packed side by side on sheets of this many pixels square. */
const SHEET_SIZE = 1024;
/** Space between pictures on a sheet, so that none bleeds into the next. */
const GAP = 1;

/** A picture's place on its sheet in screen pixels, and its size in viewport pixels. */
interface Picture extends Size {
  sheet: HTMLCanvasElement;
  x: number;
  y: number;
  pixelWidth: number;
  pixelHeight: number;
}

/**
 * Canvases holding many pictures each, filled row by row: a thousand pins
 * take a canvas or two to make and keep, not a thousand.
 */
class Sheets {
  private sheet: HTMLCanvasElement | null = null;
  private rowTop = 0;
  private rowHeight = 0;
  private left = 0;

  /** Room for a picture of the size in screen pixels. */
  place(width: number, height: number): { sheet: HTMLCanvasElement; x: number; y: number } {
    if (width > SHEET_SIZE || height > SHEET_SIZE) return { sheet: canvasOf(width, height), x: 0, y: 0 };
    if (this.left + width > SHEET_SIZE) {
      this.rowTop += this.rowHeight + GAP;
      this.rowHeight = 0;
      this.left = 0;
    }
    if (!this.sheet || this.rowTop + height > SHEET_SIZE) {
      this.sheet = canvasOf(SHEET_SIZE, SHEET_SIZE);
      this.rowTop = 0;
      this.rowHeight = 0;
      this.left = 0;
    }
    const at = { sheet: this.sheet, x: this.left, y: this.rowTop };
    this.left += width + GAP;
    this.rowHeight = Math.max(this.rowHeight, height);
    return at;
  }
}

function canvasOf(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** Pictures of pins and labels, kept while their look stays the same. */
export class MarkerPictures {
  private readonly pictures = new Map<string, Picture>();
  private readonly sheets = new Sheets();
  private readonly measuring = canvasOf(1, 1).getContext("2d");

  constructor(
    private readonly theme: Theme,
    /** Screen pixels to a viewport pixel. */
    readonly scale: number,
  ) {}

  pin(pin: MapPin, selected: boolean): Picture | null {
    const glyph = pinGlyphs[pin.type];
    return this.picture(`p${selected ? 1 : 0}${glyph}${pin.label}`, (context) => {
      context.font = `12px ${this.theme.sans}`;
      const glyphFont = `10px ${this.theme.sans}`;
      const labelWidth = pin.label === "" ? 0 : context.measureText(pin.label).width + 4;
      context.font = glyphFont;
      const glyphWidth = context.measureText(glyph).width;
      const width = Math.ceil(glyphWidth + labelWidth + 2 * PIN_PADDING);
      return {
        width,
        height: PIN_HEIGHT,
        paint: (draw) => {
          draw.fillStyle = "rgba(17, 17, 19, 0.85)";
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
            draw.font = `12px ${this.theme.sans}`;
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

  private picture(
    key: string,
    measure: (context: CanvasRenderingContext2D) => { width: number; height: number; paint: (draw: CanvasRenderingContext2D) => void },
  ): Picture | null {
    const held = this.pictures.get(key);
    if (held) return held;
    if (!this.measuring) return null;
    const { width, height, paint } = measure(this.measuring);
    const pixelWidth = Math.ceil(width * this.scale);
    const pixelHeight = Math.ceil(height * this.scale);
    const { sheet, x, y } = this.sheets.place(pixelWidth, pixelHeight);
    const draw = sheet.getContext("2d");
    if (!draw) return null;
    draw.save();
    draw.beginPath();
    draw.rect(x, y, pixelWidth, pixelHeight);
    draw.clip();
    draw.translate(x, y);
    draw.scale(this.scale, this.scale);
    paint(draw);
    draw.restore();
    const picture = { sheet, x, y, pixelWidth, pixelHeight, width, height };
    this.pictures.set(key, picture);
    return picture;
  }
}

function roundedBox(draw: CanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number) {
  const r = Math.min(radius, width / 2, height / 2);
  draw.beginPath();
  draw.moveTo(x + r, y);
  draw.arcTo(x + width, y, x + width, y + height, r);
  draw.arcTo(x + width, y + height, x, y + height, r);
  draw.arcTo(x, y + height, x, y, r);
  draw.arcTo(x, y, x + width, y, r);
  draw.closePath();
}

function overlaps(box: Box, viewport: Size): boolean {
  return box.left < viewport.width && box.top < viewport.height && box.left + box.width > 0 && box.top + box.height > 0;
}

function tracePath(draw: CanvasRenderingContext2D, points: readonly Point[], close: boolean) {
  draw.beginPath();
  points.forEach(({ x, y }, i) => (i === 0 ? draw.moveTo(x, y) : draw.lineTo(x, y)));
  if (close) draw.closePath();
}

/**
 * Draws the scene for the view on a canvas the viewport's size (in viewport
 * pixels; the context is scaled for the screen), and tells what went where.
 * Markers wholly outside the viewport are skipped.
 */
export function drawMarkers(
  draw: CanvasRenderingContext2D,
  viewport: Size,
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
  const drawn: DrawnMarkers = { shapes: [], boxes: [] };
  draw.clearRect(0, 0, viewport.width, viewport.height);

  const regions = map.regions.filter((region) => isShown(filter, { kind: "region", id: region.id }));
  draw.lineJoin = "round";
  draw.setLineDash([6, 4]);
  for (const region of regions) {
    const points = region.points.map(toScreen);
    const selected = isSelected("region", region.id);
    drawn.shapes.push({ marker: { kind: "region", id: region.id }, points });
    // Cut a little outside the canvas, so the cut edges are never seen.
    const visible = clipPolygon(points, { left: -8, top: -8, right: viewport.width + 8, bottom: viewport.height + 8 });
    if (visible.length < 3) continue;
    tracePath(draw, visible, true);
    draw.globalAlpha = selected ? 0.3 : 0.14;
    draw.fillStyle = region.color;
    draw.fill();
    draw.globalAlpha = 1;
    draw.lineWidth = selected ? 3 : 2;
    draw.strokeStyle = region.color;
    draw.stroke();
  }

  if (draft && draft.length > 0) {
    draw.setLineDash([5, 4]);
    draw.lineWidth = 2;
    draw.strokeStyle = accent;
    tracePath(draw, draft.map(toScreen), false);
    draw.stroke();
  }
  draw.setLineDash([]);

  // At whole screen pixels and at its own size a picture is copied as it is;
  // anywhere between, each of its pixels would be resampled, at twice the cost.
  const { scale } = pictures;
  const snap = (value: number) => Math.round(value * scale) / scale;
  const copy = (picture: Picture | null, at: Point, hang: "bottom" | "centre", marker: MarkerRef) => {
    if (!picture) return;
    const { width, height } = picture;
    const top = hang === "bottom" ? at.y - height : at.y - height / 2;
    const box = { left: snap(at.x - width / 2), top: snap(top), width, height };
    if (!overlaps(box, viewport)) return;
    const { sheet, x, y, pixelWidth, pixelHeight } = picture;
    draw.drawImage(sheet, x, y, pixelWidth, pixelHeight, box.left, box.top, pixelWidth / scale, pixelHeight / scale);
    drawn.boxes.push({ marker, box });
  };

  for (const region of regions) {
    if (trimSpace(region.label) === "") continue;
    const picture = pictures.label(region.label, region.color, isSelected("region", region.id));
    copy(picture, toScreen(regionCentroid(region)), "centre", { kind: "region", id: region.id });
  }

  if (draft) {
    draw.fillStyle = accent;
    for (const point of draft.map(toScreen)) {
      draw.beginPath();
      draw.arc(point.x, point.y, 4, 0, 2 * Math.PI);
      draw.fill();
    }
  }

  for (const pin of map.pins) {
    if (!isShown(filter, { kind: "pin", id: pin.id })) continue;
    copy(pictures.pin(pin, isSelected("pin", pin.id)), toScreen(pin), "bottom", { kind: "pin", id: pin.id });
  }
  return drawn;
}
