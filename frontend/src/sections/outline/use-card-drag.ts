// Dragging cards and arms about the spine: what is held, the place under the
// pointer, and the drop. The drag image is the card or chip itself, held
// where the pointer took it.

import { type DragEvent, useMemo, useRef, useState } from "react";
import type { DragSource, DropTarget, OutlineNode } from "../../model/outline";
import { type DropPlace, dropTarget, samePlace } from "./drag-rules";
import type { CardActions } from "./OutlineCard";

const DRAG_TYPE = "application/x-oakscribe-outline";

export type DragActions = Pick<CardActions, "dragNode" | "dragArm" | "dragOver" | "dragLeave" | "drop" | "dragEnd">;

export interface CardDrag {
  dragged: DragSource | null;
  dropAt: DropPlace | null;
  /** One object for the board's lifetime. */
  actions: DragActions;
}

/**
 * `cards` gives the shown outline's cards as they are now; `onDrop` makes a
 * drop that lands on them. Both are read afresh at each event.
 */
export function useCardDrag(
  cards: () => readonly OutlineNode[],
  onDrop: (source: DragSource, target: DropTarget) => void,
): CardDrag {
  const [dragged, setDragged] = useState<DragSource | null>(null);
  const [dropAt, setDropAt] = useState<DropPlace | null>(null);
  const live = useRef({ cards, onDrop, dragged, dropAt });
  live.current = { cards, onDrop, dragged, dropAt };

  const actions = useMemo<DragActions>(() => {
    const end = () => {
      setDragged(null);
      setDropAt(null);
    };
    const start = (source: DragSource, event: DragEvent<HTMLElement>) => {
      event.stopPropagation();
      const element = event.currentTarget;
      const box = element.getBoundingClientRect();
      event.dataTransfer.effectAllowed = "move";
      event.dataTransfer.setData(DRAG_TYPE, "");
      event.dataTransfer.setDragImage(element, event.clientX - box.left, event.clientY - box.top);
      setDragged(source);
    };
    return {
      dragNode: (nodeId, event) =>
        start({ type: "node", index: live.current.cards().findIndex((node) => node.id === nodeId) }, event),
      dragArm: (nodeId, armId, event) => start({ type: "arm", nodeId, armId }, event),
      dragOver: (nodeId, place, event) => {
        if (!live.current.dragged) return;
        event.preventDefault();
        event.stopPropagation();
        event.dataTransfer.dropEffect = "move";
        const at: DropPlace = { nodeId, place };
        if (!samePlace(live.current.dropAt, at)) setDropAt(at);
      },
      dragLeave: (nodeId, place, event) => {
        const into = event.relatedTarget;
        if (into instanceof Node && event.currentTarget.contains(into)) return;
        if (samePlace(live.current.dropAt, { nodeId, place })) setDropAt(null);
      },
      drop: (nodeId, place, event) => {
        event.preventDefault();
        event.stopPropagation();
        const { dragged: source, cards, onDrop } = live.current;
        end();
        const target = dropTarget(cards(), { nodeId, place });
        if (source && target) onDrop(source, target);
      },
      dragEnd: end,
    };
  }, []);

  return { dragged, dropAt, actions };
}
