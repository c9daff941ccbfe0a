// Draws a map's markers on a canvas over the image, at one size on screen
// whatever the zoom. Each pin and label is painted once into a small bitmap
// and then only copied at whole screen pixels, so a frame of a thousand
// markers costs little more than the image beneath them.

import { pinGlyphs, regionCentroid, type AtlasMap, type MapPin, type MapPoint } from "../../model/atlas";
import { trimSpace } from "../../model/document";
import { clipPolygon, type MapView, type Point, type Size } from "./atlas-geometry";
import { isShown, type MarkerFilter, type MarkerRef } from "./atlas-rules";
import { strandOffsets, strokeOutline } from "./dashed-outline";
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
  /** Where each picture is painted before it is taken as a bitmap. */
  private readonly easel = new OffscreenCanvas(1, 1);
  private readonly draw = this.easel.getContext("2d");

  constructor(
    private readonly theme: Theme,
    /** Screen pixels to a viewport pixel. */
    readonly scale: number,
  ) {}

  pin(pin: MapPin, selected: boolean): Picture | null {
    const held = selected ? undefined : this.pinPictures.get(pin);
    if (held) return held;
    const picture = this.pinPicture(pin, selected);
    if (picture && !selected) this.pinPictures.set(pin, picture);
    return picture;
  }

  private pinPicture(pin: MapPin, selected: boolean): Picture | null {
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
    if (!draw) return null;
    const { width, height, paint } = measure(draw);
    easel.width = Math.ceil(width * this.scale);
    easel.height = Math.ceil(height * this.scale);
    draw.scale(this.scale, this.scale);
    paint(draw);
    const picture = { bitmap: easel.transferToImageBitmap(), width, height };
    this.pictures.set(key, picture);
    return picture;
  }
}

function roundedBox(draw: OffscreenCanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number) {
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
 * wholly outside the area are skipped.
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
  const drawn: DrawnMarkers = { shapes: [], boxes: [] };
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
  const copy = (picture: Picture | null, at: Point, hang: "bottom" | "centre", marker: MarkerRef) => {
    if (!picture) return;
    const { width, height } = picture;
    const top = hang === "bottom" ? at.y - height : at.y - height / 2;
    const box = { left: snap(at.x - width / 2), top: snap(top), width, height };
    if (!overlaps(box, area)) return;
    const { bitmap } = picture;
    draw.drawImage(bitmap, box.left, box.top, bitmap.width / scale, bitmap.height / scale);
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
