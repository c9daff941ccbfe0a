// The map under its markers: the image drawn from its top-left corner at the
// offset and scaled by the zoom. The view lives in a ref and goes straight to
// the elements' style, so panning and zooming draw no component again.
// Markers lie on an unscaled layer the image's size times the zoom, placed by
// percentages, so they keep one size on screen at every zoom; they carry no
// transforms of their own, which would make the browser sort a thousand
// layers on every frame.

import {
  type PointerEvent,
  type Ref,
  memo,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
} from "react";
import { pinGlyphs, regionCentroid, type AtlasMap, type MapPoint } from "../../model/atlas";
import { trimSpace } from "../../model/document";
import {
  START_VIEW,
  ZOOM_STEP,
  fitView,
  isPan,
  mapPointAt,
  wheelZoom,
  zoomAbout,
  type MapView,
  type Size,
} from "./atlas-geometry";
import { isShown, type MarkerFilter, type MarkerRef, type Tool } from "./atlas-rules";

const SETTLE_MS = 150;

export interface MapImage extends Size {
  src: string;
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

/** The marker an element belongs to, by the data its element carries. */
function markerAt(target: EventTarget | null): MarkerRef | null {
  const element = target instanceof Element ? target.closest<HTMLElement | SVGElement>("[data-marker-id]") : null;
  const id = element?.dataset["markerId"];
  const kind = element?.dataset["markerKind"];
  return id !== undefined && (kind === "pin" || kind === "region") ? { kind, id } : null;
}

export function AtlasViewport(props: AtlasViewportProps) {
  const { map, image, tool, draft, selection, filter, onMapClick, onSelect, handle } = props;
  const viewportRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  const overlayRef = useRef<HTMLDivElement | null>(null);
  const view = useRef<MapView>(START_VIEW);
  const press = useRef<Press | null>(null);

  // The zoom the markers were last laid out for, and the wait before a
  // wheel's zooming lays them out again.
  const laidOutZoom = useRef(0);
  const settle = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const layOut = useCallback(() => {
    const canvas = canvasRef.current;
    const overlay = overlayRef.current;
    if (!canvas || !overlay) return;
    const { zoom, x, y } = view.current;
    laidOutZoom.current = zoom;
    overlay.style.width = `${Number(canvas.dataset["width"]) * zoom}px`;
    overlay.style.height = `${Number(canvas.dataset["height"]) * zoom}px`;
    overlay.style.transform = `translate(${x}px, ${y}px)`;
  }, []);

  // While the wheel turns, the marker layer is scaled with the map like a
  // picture, which costs nothing per frame; a moment after the last turn its
  // markers are laid out for the new zoom, back at their own size.
  const show = useCallback(
    (next: MapView, during: "step" | "wheel" = "step") => {
      view.current = next;
      const canvas = canvasRef.current;
      const overlay = overlayRef.current;
      if (!canvas || !overlay) return;
      const { zoom, x, y } = next;
      canvas.style.transform = `translate(${x}px, ${y}px) scale(${zoom})`;
      clearTimeout(settle.current);
      if (zoom === laidOutZoom.current) {
        overlay.style.transform = `translate(${x}px, ${y}px)`;
      } else if (during === "wheel") {
        overlay.style.transform = `translate(${x}px, ${y}px) scale(${zoom / laidOutZoom.current})`;
        settle.current = setTimeout(layOut, SETTLE_MS);
      } else {
        layOut();
      }
    },
    [layOut],
  );

  useEffect(() => () => clearTimeout(settle.current), []);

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
  useLayoutEffect(fit, [fit]);

  // The page must not scroll with the wheel, so the listener is not passive.
  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = viewport.getBoundingClientRect();
      show(wheelZoom(view.current, event.deltaY, { x: event.clientX - box.left, y: event.clientY - box.top }), "wheel");
    };
    viewport.addEventListener("wheel", onWheel, { passive: false });
    return () => viewport.removeEventListener("wheel", onWheel);
  }, [show]);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const marker = markerAt(event.target);
    press.current = { pointerX: event.clientX, pointerY: event.clientY, view: view.current, panned: false, marker };
    if (tool === "pan") event.currentTarget.setPointerCapture(event.pointerId);
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    if (!held || tool !== "pan") return;
    const dx = event.clientX - held.pointerX;
    const dy = event.clientY - held.pointerY;
    if (isPan(dx, dy)) held.panned = true;
    show({ ...held.view, x: held.view.x + dx, y: held.view.y + dy });
  };

  // A press that did not pan is a click: on a marker it selects it, else it
  // is a click on the map. Presses on markers pan too, so the click is told
  // here rather than by the marker, which the captured pointer never reaches.
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    press.current = null;
    if (!held || held.panned) return;
    if (held.marker) {
      if (tool !== "region") onSelect(held.marker);
      return;
    }
    if (!image || image.width === 0 || image.height === 0) return;
    const box = event.currentTarget.getBoundingClientRect();
    onMapClick(mapPointAt({ x: event.clientX - box.left, y: event.clientY - box.top }, view.current, image));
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
            ref={canvasRef}
            className="atlas-canvas"
            data-width={image.width}
            data-height={image.height}
            style={{ width: image.width, height: image.height }}
          >
            <img className="atlas-image" src={image.src} width={image.width} height={image.height} alt="" draggable={false} />
          </div>
          <div
            ref={(overlay) => {
              overlayRef.current = overlay;
              if (overlay) layOut();
            }}
            className="atlas-overlay"
          >
            <MarkerLayer
              map={map}
              size={image}
              tracing={tool === "region"}
              draft={draft}
              selection={selection}
              filter={filter}
              onSelect={onSelect}
            />
          </div>
        </>
      ) : (
        <p className="atlas-loading">Loading map…</p>
      )}
    </div>
  );
}

interface MarkerLayerProps {
  map: AtlasMap;
  size: Size;
  tracing: boolean;
  draft: readonly MapPoint[];
  selection: MarkerRef | null;
  filter: MarkerFilter;
  onSelect: (marker: MarkerRef) => void;
}

const at = ({ x, y }: MapPoint) => ({ left: `${x * 100}%`, top: `${y * 100}%` });

// Drawn again only when the markers, the draft or the selection change.
const MarkerLayer = memo(function MarkerLayer({ map, size, tracing, draft, selection, filter, onSelect }: MarkerLayerProps) {
  const { width, height } = size;
  const isSelected = (kind: MarkerRef["kind"], id: string) => selection?.kind === kind && selection.id === id;
  const regions = map.regions.filter((region) => isShown(filter, { kind: "region", id: region.id }));
  const pins = map.pins.filter((pin) => isShown(filter, { kind: "pin", id: pin.id }));
  const toPixels = (points: readonly MapPoint[]) => points.map(({ x, y }) => `${x * width},${y * height}`).join(" ");
  const select = (marker: MarkerRef) => () => {
    if (!tracing) onSelect(marker);
  };
  return (
    <>
      <svg className="atlas-shapes" viewBox={`0 0 ${width} ${height}`} preserveAspectRatio="none">
        {regions.map((region) => (
          <polygon
            key={region.id}
            className={`atlas-region${isSelected("region", region.id) ? " selected" : ""}`}
            points={toPixels(region.points)}
            fill={region.color}
            stroke={region.color}
            data-marker-kind="region"
            data-marker-id={region.id}
            onClick={select({ kind: "region", id: region.id })}
          />
        ))}
        {tracing && draft.length > 0 && <polyline className="atlas-draft" points={toPixels(draft)} />}
      </svg>
      {regions
        .filter((region) => trimSpace(region.label) !== "")
        .map((region) => (
          <span key={region.id} className="atlas-anchor centred" style={at(regionCentroid(region))}>
            <button
              type="button"
              className={`atlas-region-label${isSelected("region", region.id) ? " selected" : ""}`}
              style={{ color: region.color }}
              data-marker-kind="region"
              data-marker-id={region.id}
              onClick={select({ kind: "region", id: region.id })}
            >
              {region.label}
            </button>
          </span>
        ))}
      {tracing &&
        draft.map((point, i) => (
          <span key={i} className="atlas-anchor centred" style={at(point)}>
            <span className="atlas-draft-dot" />
          </span>
        ))}
      {pins.map((pin) => (
        <span key={pin.id} className="atlas-anchor" style={at(pin)}>
          <button
            type="button"
            className={`atlas-pin${isSelected("pin", pin.id) ? " selected" : ""}`}
            title={pin.label || pin.type}
            data-marker-kind="pin"
            data-marker-id={pin.id}
            onClick={select({ kind: "pin", id: pin.id })}
          >
            <span className="atlas-pin-glyph">{pinGlyphs[pin.type]}</span>
            {pin.label !== "" && <span className="atlas-pin-label">{pin.label}</span>}
          </button>
        </span>
      ))}
    </>
  );
});
