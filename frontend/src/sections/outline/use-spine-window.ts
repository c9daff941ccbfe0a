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

interface DrawnItem {
  element: HTMLElement;
  kind: NodeKind;
}

/**
 * The cards of the spine that are drawn: those within a screen's height of the
 * visible part, and the `held` ones (indices). Cards are measured as they are
 * drawn, before the drawn part is worked out again; their heights are kept for
 * when they are not drawn.
 */
export function useSpineWindow(nodes: readonly OutlineNode[], held: readonly number[]): SpineWindow {
  const items = useRef(new Map<string, DrawnItem>());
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

  /** Whether a drawn card's height is new. */
  const measureDrawn = useCallback(() => {
    let changed = false;
    for (const [id, { element, kind }] of items.current) {
      const height = cardHeight(element);
      if (measured.current.get(id) === height) continue;
      measured.current.set(id, height);
      smallestOfKind.current.set(kind, Math.min(height, smallestOfKind.current.get(kind) ?? Infinity));
      changed = true;
    }
    return changed;
  }, []);

  const scroller = useRef<HTMLElement | null>(null);
  const spine = useRef<HTMLElement | null>(null);
  // The drawn item nearest the top of the view and where it stood, so that
  // cards drawn above it, taller than their estimate, do not push it away.
  const anchor = useRef<{ element: HTMLElement; top: number; scrollTop: number } | null>(null);
  const updateRange = useCallback(() => {
    const view = scroller.current;
    if (!view || !spine.current) return;
    const viewTop = view.getBoundingClientRect().top;
    const top = viewTop - spine.current.getBoundingClientRect().top;
    const next = itemsMeeting(latestTops.current, top - view.clientHeight, top + 2 * view.clientHeight);
    setRange((now) => (now?.first === next?.first && now?.last === next?.last ? now : next));
    anchor.current = null;
    for (const { element } of items.current.values()) {
      const box = element.getBoundingClientRect();
      if (box.bottom <= viewTop || (anchor.current && anchor.current.top <= box.top - viewTop)) continue;
      anchor.current = { element, top: box.top - viewTop, scrollTop: view.scrollTop };
    }
  }, []);
  // When the writer has not scrolled since, whatever moved the anchor was drawn
  // above it. At the very top nothing is held: a message above the spine shows.
  const holdAnchor = useCallback(() => {
    const view = scroller.current;
    const held = anchor.current;
    if (!view || !held?.element.isConnected || held.scrollTop === 0 || view.scrollTop !== held.scrollTop) return;
    const moved = held.element.getBoundingClientRect().top - view.getBoundingClientRect().top - held.top;
    if (Math.abs(moved) > 0.5) view.scrollTop += moved;
  }, []);
  const remeasure = useCallback(() => setMeasuredAt((count) => count + 1), []);

  // After every render: cards were drawn, or the spine grew, moved, or came
  // back from the editor. New heights go into the spine first.
  useLayoutEffect(() => {
    if (measureDrawn()) return remeasure();
    holdAnchor();
    updateRange();
  });

  // Cards that change size by themselves (a text size), and the view's own size.
  const sizes = useMemo(() => {
    if (typeof ResizeObserver === "undefined") return null;
    return new ResizeObserver(() => (measureDrawn() ? remeasure() : updateRange()));
  }, [measureDrawn, remeasure, updateRange]);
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
      const now = items.current.get(nodeId)?.element;
      if (now && now !== element) sizes?.unobserve(now);
      if (!element) {
        items.current.delete(nodeId);
        return;
      }
      items.current.set(nodeId, { element, kind });
      if (now !== element) sizes?.observe(element);
    },
    [sizes],
  );
  const itemOf = useCallback((nodeId: string) => items.current.get(nodeId)?.element, []);

  const runs = spineRuns(tops, drawnItems(nodes.length, range, held));
  const band = range && { top: tops[range.first]!, height: tops[range.last + 1]! - tops[range.first]! };
  return { scrollerRef, spineRef, onScroll: updateRange, tops, runs, band, track, itemOf };
}
