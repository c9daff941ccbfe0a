// A long list that mounts only the rows in its scrolling column's view (and a
// few either side); empty blocks as tall as the rest keep the scroll bar true.
// The host calls useVirtualList and draws <VirtualList>; the host re-renders
// as the rows in view change, so keep it to the list itself.

import {
  type ReactNode,
  type RefObject,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import {
  heightOf,
  learnHeights,
  mountedRuns,
  rowStarts,
  scrollToShow,
  visibleRange,
  type Heights,
  type Measured,
  type Range,
  type Runs,
} from "./virtual-list";

const OVERSCAN = 10;
// A row's height before any row was measured: a one-line list row.
const GUESS = 30;
const NO_HEIGHTS: Heights = { byKind: new Map(), byKey: new Map() };
const NONE: readonly number[] = [];

export interface VirtualListOptions {
  count: number;
  /**
   * A row's stable name (its file name): its learnt height follows it. Keep
   * it the same function while the rows stay the same (a useCallback).
   */
  keyOf: (index: number) => string;
  /** Rows of one kind are as tall as each other (a heading, a row); all alike by default. */
  kindOf?: (index: number) => string;
  /** Rows kept mounted wherever they are: a row being dragged must stay to hear its drag end. */
  pinned?: readonly number[];
  /** The row, by key, brought into view whenever this changes (the one selected, maybe from elsewhere). */
  shown?: string | null;
}

export interface VirtualRows extends Runs {
  listRef: RefObject<HTMLDivElement>;
  keyOf: (index: number) => string;
  /** Mounts the row and scrolls it into view (before giving it the keyboard focus). */
  scrollToIndex(index: number): void;
}

const sameRange = (a: Range, b: Range) => a.first === b.first && a.last === b.last;

/** The nearest ancestor that scrolls. */
function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(at).overflowY)) return at;
  }
  return null;
}

/** The part of the list in the scroller's view, in the list's own coordinates. */
function bandOf(list: HTMLElement, scroller: HTMLElement): { top: number; bottom: number } {
  const top = scroller.getBoundingClientRect().top + scroller.clientTop - list.getBoundingClientRect().top;
  return { top, bottom: top + scroller.clientHeight };
}

function measureRows(
  list: HTMLElement,
  keyOf: (index: number) => string,
  kindOf: (index: number) => string,
): Measured[] {
  const measured: Measured[] = [];
  for (const row of list.children) {
    const index = Number((row as HTMLElement).dataset["index"]);
    if (Number.isInteger(index)) {
      measured.push({ key: keyOf(index), kind: kindOf(index), height: row.getBoundingClientRect().height });
    }
  }
  return measured;
}

function indexOfKey(count: number, keyOf: (index: number) => string, key: string): number {
  for (let index = 0; index < count; index++) if (keyOf(index) === key) return index;
  return -1;
}

const alike = () => "row";

export function useVirtualList(options: VirtualListOptions): VirtualRows {
  const { count, keyOf, kindOf = alike, pinned = NONE, shown = null } = options;
  const listRef = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLElement | null>(null);
  const [heights, setHeights] = useState<Heights>(NO_HEIGHTS);
  const [range, setRange] = useState<Range>({ first: 0, last: 0 });
  // The row to bring into view, by key until the rows are there, then by
  // index until it shows: rows mounted around it can still change height.
  const shownKey = useRef<string | null>(null);
  const wanted = useRef<number | null>(null);

  const starts = useMemo(
    () => rowStarts(count, (index) => heightOf(heights, keyOf(index), kindOf(index), GUESS)),
    [count, keyOf, kindOf, heights],
  );
  const latest = useRef({ count, starts, keyOf, kindOf, heights });
  latest.current = { count, starts, keyOf, kindOf, heights };

  const followScroll = useCallback(() => {
    const list = listRef.current;
    if (!list || !scroller.current) return;
    const band = bandOf(list, scroller.current);
    const next = visibleRange(latest.current.starts, band.top, band.bottom, OVERSCAN);
    setRange((held) => (sameRange(held, next) ? held : next));
  }, []);

  // Scrolls toward the wanted row; forgets it once it shows or nothing moves.
  const showWanted = useCallback(() => {
    const list = listRef.current;
    const view = scroller.current;
    const index = wanted.current;
    if (!list || !view || index === null) return;
    const band = bandOf(list, view);
    const top = scrollToShow(latest.current.starts, index, band.top, band.bottom);
    const before = view.scrollTop;
    if (top !== null) view.scrollTop = before + top - band.top;
    if (top === null || view.scrollTop === before) wanted.current = null;
  }, []);

  useLayoutEffect(() => {
    shownKey.current = shown;
  }, [shown]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    scroller.current ??= scrollerOf(list);
    const { count: rows, keyOf: key, kindOf: kind, heights: known } = latest.current;
    const learnt = learnHeights(known, measureRows(list, key, kind));
    if (learnt) {
      setHeights(learnt);
      return;
    }
    if (shownKey.current !== null && rows > 0) {
      const index = indexOfKey(rows, key, shownKey.current);
      if (index >= 0) wanted.current = index;
      shownKey.current = null;
    }
    showWanted();
    followScroll();
  });

  useEffect(() => {
    const view = scroller.current;
    if (!view) return;
    view.addEventListener("scroll", followScroll, { passive: true });
    const resized = new ResizeObserver(followScroll);
    resized.observe(view);
    return () => {
      view.removeEventListener("scroll", followScroll);
      resized.disconnect();
    };
  }, [followScroll]);

  const scrollToIndex = useCallback(
    (index: number) => {
      wanted.current = index;
      showWanted();
      followScroll();
    },
    [showWanted, followScroll],
  );

  const { runs, tail } = useMemo(() => mountedRuns(starts, range, pinned), [starts, range, pinned]);
  return { runs, tail, listRef, keyOf, scrollToIndex };
}

interface VirtualListProps {
  rows: VirtualRows;
  renderRow: (index: number) => ReactNode;
}

const spacer = (key: string, height: number) => <div key={key} aria-hidden="true" style={{ height }} />;

export function VirtualList({ rows, renderRow }: VirtualListProps) {
  const children: ReactNode[] = [];
  rows.runs.forEach((run, place) => {
    if (run.gap > 0) children.push(spacer(`gap-${place}`, run.gap));
    for (let index = run.from; index < run.to; index++) {
      // Its own block, so that a row's margins count in its height.
      children.push(
        <div key={rows.keyOf(index)} data-index={index} style={{ display: "flow-root" }}>
          {renderRow(index)}
        </div>,
      );
    }
  });
  if (rows.tail > 0) children.push(spacer("tail", rows.tail));
  return (
    <div ref={rows.listRef}>
      {children}
    </div>
  );
}

interface VirtualItemsProps<T> {
  items: readonly T[];
  /** The item's stable name: its learnt height follows it. Keep it the same function. */
  keyOf: (item: T) => string;
  renderItem: (item: T) => ReactNode;
  /** The item, by name, brought into view whenever this changes. */
  shown?: string | null;
}

/** A list of whole items: the rows are the items, each drawn by `renderItem`. */
export function VirtualItems<T>({ items, keyOf, renderItem, shown = null }: VirtualItemsProps<T>) {
  const keyAt = useCallback(
    (index: number) => {
      const item = items[index];
      return item === undefined ? "" : keyOf(item);
    },
    [items, keyOf],
  );
  const rows = useVirtualList({ count: items.length, keyOf: keyAt, shown });
  return (
    <VirtualList
      rows={rows}
      renderRow={(index) => {
        const item = items[index];
        return item === undefined ? null : renderItem(item);
      }}
    />
  );
}
