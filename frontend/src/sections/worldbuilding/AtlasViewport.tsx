// The map under its markers: the image drawn from its top-left corner at the
// offset and scaled by the zoom, and the markers drawn over it on a canvas
// the viewport's size, at one size on screen whatever the zoom. The view
// lives in a ref and goes straight to the image's style and the canvas, so
// panning and zooming render no component again.

import { type PointerEvent, type Ref, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { pinGlyphs, type AtlasMap, type MapPoint } from "../../model/atlas";
import {
  START_VIEW,
  ZOOM_STEP,
  fitView,
  isPan,
  mapPointAt,
  wheelZoom,
  zoomAbout,
  type MapView,
  type Point,
  type Size,
} from "./atlas-geometry";
import { regionRowText, type MarkerFilter, type MarkerRef, type Tool } from "./atlas-rules";
import { drawMarkers, MarkerPictures, type MarkerScene, type Theme } from "./marker-drawing";
import { NOTHING_DRAWN, markerAt, type DrawnMarkers } from "./marker-hits";

/** How far the marker canvas reaches beyond the viewport, in pixels. */
const MARGIN = 256;
/** How long the list of drawn markers waits for the drawing to settle, in milliseconds. */
const LIST_DELAY = 150;
/**
 * How long a frame may spend measuring and making pictures of pins and
 * labels, in milliseconds: a map of thousands shows them over a few frames
 * rather than holding the page up for all of them.
 */
const PICTURE_BUDGET = 40;

export interface MapImage extends Size {
  /** Loaded once and put here as it is: loading a large image again holds the page up again. */
  element: HTMLImageElement;
}

export interface ViewportHandle {
  fit(): void;
  /** Zooms in (+1) or out (−1) one step about the viewport's centre. */
  zoomStep(direction: 1 | -1): void;
}

interface AtlasViewportProps {
  map: AtlasMap;
  image: MapImage | null;
  tool: Tool;
  draft: readonly MapPoint[];
  selection: MarkerRef | null;
  filter: MarkerFilter;
  onMapClick: (point: MapPoint) => void;
  onSelect: (marker: MarkerRef) => void;
  handle: Ref<ViewportHandle>;
}

interface Press {
  pointerX: number;
  pointerY: number;
  view: MapView;
  panned: boolean;
  /** The marker pressed, if any. */
  marker: MarkerRef | null;
}

function themeOf(element: Element): Theme {
  const style = getComputedStyle(element);
  const value = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    text: value("--text", "#d8d5ce"),
    accent: value("--accent", "#b37b22"),
    sans: value("--sans", "sans-serif"),
    serif: value("--serif", "serif"),
  };
}

export function AtlasViewport(props: AtlasViewportProps) {
  const { map, image, tool, draft, selection, filter, onMapClick, onSelect, handle } = props;
  const viewportRef = useRef<HTMLDivElement>(null);
  const imageBoxRef = useRef<HTMLDivElement | null>(null);
  const markersRef = useRef<HTMLCanvasElement>(null);
  const view = useRef<MapView>(START_VIEW);
  const press = useRef<Press | null>(null);
  const drawn = useRef<DrawnMarkers>(NOTHING_DRAWN);
  const frame = useRef(0);
  const pictures = useRef<{ scale: number; held: MarkerPictures; accent: string } | null>(null);
  const [listed, setListed] = useState<DrawnMarkers>(NOTHING_DRAWN);
  const listing = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // What the next frame draws; read by the frame, never a cause to render.
  const scene = useRef<MarkerScene | null>(null);
  scene.current = image ? { map, image, filter, selection, draft: tool === "region" ? draft : null } : null;

  // Where the canvas was last drawn (none when the scene has changed since):
  // the view then, and whether all of the canvas was drawn. It reaches MARGIN
  // beyond the viewport on every side, so a pan within that only moves it,
  // like the image. A frame drawn because the zoom changed draws the viewport
  // alone, under half of the canvas, and the next pan draws the rest.
  const drawnAt = useRef<{ view: MapView; whole: boolean } | null>(null);

  const paint = useCallback(() => {
    frame.current = 0;
    const canvas = markersRef.current;
    const viewport = viewportRef.current;
    const context = canvas?.getContext("2d");
    const held = scene.current;
    if (!canvas || !viewport || !context || !held) return;
    const size = { width: viewport.clientWidth + 2 * MARGIN, height: viewport.clientHeight + 2 * MARGIN };
    const scale = window.devicePixelRatio || 1;
    const width = Math.round(size.width * scale);
    const height = Math.round(size.height * scale);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (pictures.current?.scale !== scale) {
      const theme = themeOf(viewport);
      pictures.current = { scale, held: new MarkerPictures(theme, scale), accent: theme.accent };
    }
    context.setTransform(scale, 0, 0, scale, 0, 0);
    const { held: drawings, accent } = pictures.current;
    const at = view.current;
    const shifted = { zoom: at.zoom, x: at.x + MARGIN, y: at.y + MARGIN };
    const zoomed = drawnAt.current !== null && drawnAt.current.view.zoom !== at.zoom;
    const area = zoomed
      ? { left: MARGIN, top: MARGIN, width: viewport.clientWidth, height: viewport.clientHeight }
      : { left: 0, top: 0, ...size };
    drawings.beginFrame(PICTURE_BUDGET);
    drawn.current = drawMarkers(context, area, shifted, held, drawings, accent);
    drawnAt.current = { view: at, whole: !zoomed };
    if (drawn.current.unfinished) frame.current = requestAnimationFrame(paint);
    canvas.style.transform = "";
    clearTimeout(listing.current);
    listing.current = setTimeout(() => setListed(drawn.current), LIST_DELAY);
  }, []);

  // At most one drawing per frame, just before it is shown.
  const repaint = useCallback(() => {
    if (frame.current === 0) frame.current = requestAnimationFrame(paint);
  }, [paint]);

  // How far the view has moved since the canvas was drawn, when it has only
  // moved and the canvas holds all that the move shows.
  const shiftSinceDrawn = (next: MapView): Point | null => {
    const at = drawnAt.current;
    if (!at || at.view.zoom !== next.zoom || frame.current !== 0) return null;
    const shift = { x: next.x - at.view.x, y: next.y - at.view.y };
    const moved = shift.x !== 0 || shift.y !== 0;
    if (moved && !at.whole) return null;
    return Math.abs(shift.x) <= MARGIN && Math.abs(shift.y) <= MARGIN ? shift : null;
  };

  const show = useCallback(
    (next: MapView) => {
      view.current = next;
      const box = imageBoxRef.current;
      if (box) box.style.transform = `translate(${next.x}px, ${next.y}px) scale(${next.zoom})`;
      const shift = shiftSinceDrawn(next);
      const canvas = markersRef.current;
      if (shift && canvas) canvas.style.transform = `translate(${shift.x}px, ${shift.y}px)`;
      else repaint();
    },
    [repaint],
  );

  // A change of the markers draws them afresh.
  const redraw = useCallback(() => {
    drawnAt.current = null;
    repaint();
  }, [repaint]);

  useEffect(redraw, [map, image, filter, selection, draft, tool, redraw]);

  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    const watch = new ResizeObserver(redraw);
    watch.observe(viewport);
    return () => {
      watch.disconnect();
      cancelAnimationFrame(frame.current);
      frame.current = 0;
      clearTimeout(listing.current);
    };
  }, [redraw]);

  const viewportSize = (): Size => {
    const viewport = viewportRef.current;
    return { width: viewport?.clientWidth ?? 0, height: viewport?.clientHeight ?? 0 };
  };

  const fit = useCallback(() => {
    if (image) show(fitView(viewportSize(), image));
  }, [image, show]);

  useImperativeHandle(
    handle,
    () => ({
      fit,
      zoomStep: (direction) => {
        const { width, height } = viewportSize();
        show(zoomAbout(view.current, direction > 0 ? ZOOM_STEP : 1 / ZOOM_STEP, { x: width / 2, y: height / 2 }));
      },
    }),
    [fit, show],
  );

  // Each image loaded is fitted to the viewport.
  useEffect(fit, [fit]);

  // The page must not scroll with the wheel, so the listener is not passive.
  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = viewport.getBoundingClientRect();
      show(wheelZoom(view.current, event.deltaY, { x: event.clientX - box.left, y: event.clientY - box.top }));
    };
    viewport.addEventListener("wheel", onWheel, { passive: false });
    return () => viewport.removeEventListener("wheel", onWheel);
  }, [show]);

  const pointAt = (event: PointerEvent<HTMLDivElement>): Point => {
    const box = event.currentTarget.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };

  // Markers are not clickable while tracing; outlines only with the move tool.
  // The boxes drawn are in the canvas's place as it was drawn.
  const markerUnder = (at: Point) => {
    const from = drawnAt.current?.view;
    if (tool === "region" || !from) return null;
    const inCanvas = { x: at.x + MARGIN - (view.current.x - from.x), y: at.y + MARGIN - (view.current.y - from.y) };
    return markerAt(drawn.current, inCanvas, tool === "pan");
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const marker = markerUnder(pointAt(event));
    press.current = { pointerX: event.clientX, pointerY: event.clientY, view: view.current, panned: false, marker };
    if (tool === "pan") event.currentTarget.setPointerCapture(event.pointerId);
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    if (!held) {
      showTooltip(event);
      return;
    }
    if (tool !== "pan") return;
    const dx = event.clientX - held.pointerX;
    const dy = event.clientY - held.pointerY;
    if (isPan(dx, dy)) held.panned = true;
    show({ ...held.view, x: held.view.x + dx, y: held.view.y + dy });
  };

  // A pin's tooltip is its label, or its type without one.
  const showTooltip = (event: PointerEvent<HTMLDivElement>) => {
    const marker = markerUnder(pointAt(event));
    const pin = marker?.kind === "pin" ? map.pins.find((held) => held.id === marker.id) : undefined;
    const title = pin ? pin.label || pin.type : "";
    if (event.currentTarget.title !== title) event.currentTarget.title = title;
  };

  // A press that did not pan is a click: on a marker it selects it, else it
  // is a click on the map.
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    press.current = null;
    if (!held || held.panned) return;
    if (held.marker) {
      onSelect(held.marker);
      return;
    }
    if (!image || image.width === 0 || image.height === 0) return;
    onMapClick(mapPointAt(pointAt(event), view.current, image));
  };

  return (
    <div
      ref={viewportRef}
      className={`atlas-viewport tool-${tool}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => (press.current = null)}
    >
      {image ? (
        <>
          <div
            ref={(box) => {
              imageBoxRef.current = box;
              if (box) {
                showImage(box, image);
                show(view.current);
              }
            }}
            className="atlas-canvas"
            style={{ width: image.width, height: image.height }}
          />
          <canvas ref={markersRef} className="atlas-markers">
            <MarkerList map={map} drawn={listed} tracing={tool === "region"} onSelect={onSelect} />
          </canvas>
        </>
      ) : (
        <p className="atlas-loading">Loading map…</p>
      )}
    </div>
  );
}

function showImage(box: HTMLElement, { element, width, height }: MapImage) {
  if (box.firstChild === element) return;
  Object.assign(element, { className: "atlas-image", width, height, alt: "", draggable: false });
  box.replaceChildren(element);
}

interface MarkerListProps {
  map: AtlasMap;
  drawn: DrawnMarkers;
  tracing: boolean;
  onSelect: (marker: MarkerRef) => void;
}

// The markers drawn, as the canvas's content for keyboards and screen
// readers: never shown, never laid out. Territories, then the pins on the
// canvas; a pin hidden under others or far off screen is not listed, so a
// map of thousands of pins lists no more than it shows.
function MarkerList({ map, drawn, tracing, onSelect }: MarkerListProps) {
  const pins = useMemo(() => new Map(map.pins.map((pin) => [pin.id, pin])), [map.pins]);
  const regions = useMemo(() => new Map(map.regions.map((region) => [region.id, region])), [map.regions]);
  const select = (marker: MarkerRef) => () => {
    if (!tracing) onSelect(marker);
  };
  return (
    <ul>
      {drawn.shapes.map(({ marker }) => {
        const region = regions.get(marker.id);
        return (
          region && (
            <li key={region.id}>
              <button type="button" className="atlas-region-label" onClick={select(marker)}>
                {regionRowText(region)}
              </button>
            </li>
          )
        );
      })}
      {drawn.boxes.map(({ marker }) => {
        const pin = marker.kind === "pin" ? pins.get(marker.id) : undefined;
        return (
          pin && (
            <li key={pin.id}>
              <button type="button" className="atlas-pin" onClick={select(marker)}>
                {pinGlyphs[pin.type]}
                {pin.label}
              </button>
            </li>
          )
        );
      })}
    </ul>
  );
}
