// Draws a map's markers on a canvas over the image, at one size on screen
// whatever the zoom. Each pin and label is painted once into a small picture
// of its own and then only copied, so a frame of a thousand markers costs
// little more than the image beneath them.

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

type Picture = HTMLCanvasElement;

/** Pictures of pins and labels, kept while their look stays the same. */
export class MarkerPictures {
  private readonly pictures = new Map<string, Picture>();

  constructor(
    private readonly theme: Theme,
    private readonly scale: number,
  ) {}

  pin(pin: MapPin, selected: boolean): Picture {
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

  label(text: string, color: string, selected: boolean): Picture {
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
  ): Picture {
    const held = this.pictures.get(key);
    if (held) return held;
    const canvas = document.createElement("canvas");
    const context = canvas.getContext("2d");
    if (!context) return canvas;
    const { width, height, paint } = measure(context);
    canvas.width = Math.ceil(width * this.scale);
    canvas.height = Math.ceil(height * this.scale);
    // The size in viewport pixels, for drawing and hit testing.
    canvas.dataset["width"] = String(width);
    canvas.dataset["height"] = String(height);
    context.scale(this.scale, this.scale);
    paint(context);
    this.pictures.set(key, canvas);
    return canvas;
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

function pictureSize(picture: Picture): Size {
  return { width: Number(picture.dataset["width"]), height: Number(picture.dataset["height"]) };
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

  const place = (picture: Picture, at: Point, hang: "bottom" | "centre"): Box => {
    const { width, height } = pictureSize(picture);
    return { left: at.x - width / 2, top: hang === "bottom" ? at.y - height : at.y - height / 2, width, height };
  };
  const copy = (picture: Picture, box: Box, marker: MarkerRef) => {
    if (!overlaps(box, viewport)) return;
    draw.drawImage(picture, box.left, box.top, box.width, box.height);
    drawn.boxes.push({ marker, box });
  };

  for (const region of regions) {
    if (trimSpace(region.label) === "") continue;
    const picture = pictures.label(region.label, region.color, isSelected("region", region.id));
    copy(picture, place(picture, toScreen(regionCentroid(region)), "centre"), { kind: "region", id: region.id });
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
    const picture = pictures.pin(pin, isSelected("pin", pin.id));
    copy(picture, place(picture, toScreen(pin), "bottom"), { kind: "pin", id: pin.id });
  }
  return drawn;
}
