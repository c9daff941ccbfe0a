import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { NodeKind, OutlineNode } from "../../model/outline";
import { cardHeight, CONNECTOR_PX } from "./OutlineCard";
import type { ArcBox } from "./rules";
import { cardHeights, drawnItems, type ItemRange, itemsMeeting, itemTops, type SpineRun, spineRuns } from "./spine-window";

export interface SpineWindow {
  /** For the scrolling area and the spine inside it. */
  scrollerRef(element: HTMLElement | null): void;
  spineRef(element: HTMLElement | null): void;
  onScroll(): void;
  /** Every item's top and then the spine's height, for placing arcs. */
  tops: number[];
  runs: SpineRun[];
  /** The part of the spine near the screen, which is drawn; null when no card is there. */
  band: ArcBox | null;
  /** A card's item as it is drawn, or null; for measuring and scrolling. */
  track(nodeId: string, kind: NodeKind, element: HTMLElement | null): void;
  itemOf(nodeId: string): HTMLElement | undefined;
}

/**
 * The cards of the spine that are drawn: those within a screen's height of the
 * visible part, and the `held` ones (indices). Cards are measured as they are
 * drawn; their heights are kept for when they are not.
 */
export function useSpineWindow(nodes: readonly OutlineNode[], held: readonly number[]): SpineWindow {
  const items = useRef(new Map<string, HTMLElement>());
  const itemIds = useRef(new WeakMap<Element, { id: string; kind: NodeKind }>());
  const measured = useRef(new Map<string, number>());
  const smallestOfKind = useRef(new Map<NodeKind, number>());
  const [measuredAt, setMeasuredAt] = useState(0);
  const [range, setRange] = useState<ItemRange | null>(null);

  const tops = useMemo(
    () => itemTops(cardHeights(nodes, measured.current, smallestOfKind.current), CONNECTOR_PX),
    [nodes, measuredAt],
  );
  const latestTops = useRef(tops);
  latestTops.current = tops;

  const scroller = useRef<HTMLElement | null>(null);
  const spine = useRef<HTMLElement | null>(null);
  const updateRange = useCallback(() => {
    if (!scroller.current || !spine.current) return;
    const top = scroller.current.getBoundingClientRect().top - spine.current.getBoundingClientRect().top;
    const screen = scroller.current.clientHeight;
    const next = itemsMeeting(latestTops.current, top - screen, top + 2 * screen);
    setRange((now) => (now?.first === next?.first && now?.last === next?.last ? now : next));
  }, []);
  // After every render: the spine may have grown, moved, or come back from the editor.
  useLayoutEffect(updateRange);

  const sizes = useMemo(() => {
    if (typeof ResizeObserver === "undefined") return null;
    return new ResizeObserver((entries) => {
      let changed = false;
      for (const entry of entries) {
        if (entry.target === scroller.current) updateRange();
        const item = itemIds.current.get(entry.target);
        if (!item || !(entry.target instanceof HTMLElement)) continue;
        const height = cardHeight(entry.target);
        if (measured.current.get(item.id) === height) continue;
        measured.current.set(item.id, height);
        smallestOfKind.current.set(item.kind, Math.min(height, smallestOfKind.current.get(item.kind) ?? Infinity));
        changed = true;
      }
      if (changed) setMeasuredAt((count) => count + 1);
    });
  }, [updateRange]);
  useEffect(() => () => sizes?.disconnect(), [sizes]);

  const scrollerRef = useCallback(
    (element: HTMLElement | null) => {
      if (scroller.current) sizes?.unobserve(scroller.current);
      scroller.current = element;
      if (element) sizes?.observe(element);
    },
    [sizes],
  );
  const spineRef = useCallback((element: HTMLElement | null) => {
    spine.current = element;
  }, []);

  const track = useCallback(
    (nodeId: string, kind: NodeKind, element: HTMLElement | null) => {
      const now = items.current.get(nodeId);
      if (now && now !== element) sizes?.unobserve(now);
      if (!element) {
        items.current.delete(nodeId);
        return;
      }
      itemIds.current.set(element, { id: nodeId, kind });
      if (now === element) return;
      items.current.set(nodeId, element);
      sizes?.observe(element);
    },
    [sizes],
  );
  const itemOf = useCallback((nodeId: string) => items.current.get(nodeId), []);

  const runs = spineRuns(tops, drawnItems(nodes.length, range, held));
  const band = range && { top: tops[range.first]!, height: tops[range.last + 1]! - tops[range.first]! };
  return { scrollerRef, spineRef, onScroll: updateRange, tops, runs, band, track, itemOf };
}
