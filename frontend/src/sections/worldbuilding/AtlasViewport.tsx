// The map under its markers: the image drawn from its top-left corner at the
// offset and scaled by the zoom. The view lives in a ref and goes straight to
// the canvas's style, so panning and zooming draw no component again; markers
// undo the zoom through one style variable, which keeps them one size on
// screen at every zoom.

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
}

export function AtlasViewport(props: AtlasViewportProps) {
  const { map, image, tool, draft, selection, filter, onMapClick, onSelect, handle } = props;
  const viewportRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLDivElement | null>(null);
  const view = useRef<MapView>(START_VIEW);
  const press = useRef<Press | null>(null);

  const show = useCallback((next: MapView) => {
    view.current = next;
    const canvas = canvasRef.current;
    if (!canvas) return;
    const { zoom, x, y } = next;
    const unit = 1 / zoom;
    canvas.style.transform = `translate(${x}px, ${y}px) scale(${zoom})`;
    canvas.style.setProperty("--inv-zoom", String(unit));
    canvas.style.setProperty("--line", `${2 * unit}px`);
    canvas.style.setProperty("--line-selected", `${3 * unit}px`);
    canvas.style.setProperty("--dash", `${6 * unit}px ${4 * unit}px`);
    canvas.style.setProperty("--draft-dash", `${5 * unit}px ${4 * unit}px`);
  }, []);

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
      show(wheelZoom(view.current, event.deltaY, { x: event.clientX - box.left, y: event.clientY - box.top }));
    };
    viewport.addEventListener("wheel", onWheel, { passive: false });
    return () => viewport.removeEventListener("wheel", onWheel);
  }, [show]);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    press.current = { pointerX: event.clientX, pointerY: event.clientY, view: view.current, panned: false };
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

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const held = press.current;
    press.current = null;
    if (!held || held.panned || !image || image.width === 0 || image.height === 0) return;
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
        <div
          ref={(canvas) => {
            canvasRef.current = canvas;
            if (canvas) show(view.current);
          }}
          className="atlas-canvas"
          style={{ width: image.width, height: image.height }}
        >
          <img className="atlas-image" src={image.src} width={image.width} height={image.height} alt="" draggable={false} />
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

// A press on a marker is the marker's: it neither pans nor reaches the map.
const keepPress = (event: PointerEvent) => event.stopPropagation();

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
      <svg className="atlas-shapes" width={width} height={height} viewBox={`0 0 ${width} ${height}`}>
        {regions.map((region) => (
          <polygon
            key={region.id}
            className={`atlas-region${isSelected("region", region.id) ? " selected" : ""}`}
            points={toPixels(region.points)}
            fill={region.color}
            stroke={region.color}
            onPointerDown={keepPress}
            onClick={select({ kind: "region", id: region.id })}
          />
        ))}
        {tracing && draft.length > 0 && <polyline className="atlas-draft" points={toPixels(draft)} />}
      </svg>
      {regions
        .filter((region) => trimSpace(region.label) !== "")
        .map((region) => (
          <button
            key={region.id}
            type="button"
            className={`atlas-region-label${isSelected("region", region.id) ? " selected" : ""}`}
            style={{ ...at(regionCentroid(region)), color: region.color }}
            onPointerDown={keepPress}
            onClick={select({ kind: "region", id: region.id })}
          >
            {region.label}
          </button>
        ))}
      {tracing && draft.map((point, i) => <span key={i} className="atlas-draft-dot" style={at(point)} />)}
      {pins.map((pin) => (
        <button
          key={pin.id}
          type="button"
          className={`atlas-pin${isSelected("pin", pin.id) ? " selected" : ""}`}
          style={at(pin)}
          title={pin.label || pin.type}
          onPointerDown={keepPress}
          onClick={select({ kind: "pin", id: pin.id })}
        >
          <span className="atlas-pin-glyph">{pinGlyphs[pin.type]}</span>
          {pin.label !== "" && <span className="atlas-pin-label">{pin.label}</span>}
        </button>
      ))}
    </>
  );
});
