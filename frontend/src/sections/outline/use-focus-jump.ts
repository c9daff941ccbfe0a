// A jump to a card from elsewhere (project search, a character's beat): once
// per target, after loading, the card's outline is shown; once the card is
// drawn it is put in the middle of the board and ringed for a while. The
// writer may show another outline afterwards: the jump is done.

import { useEffect, useRef, useState } from "react";
import type { Outline } from "../../model/outline";
import { centreUntilStill } from "../../shared/centre-until-still";
import { outlineOfNode } from "./rules";

const HIGHLIGHT_MS = 2000;

export interface JumpBoard {
  loaded: boolean;
  latest(): Outline[] | undefined;
  /** The outline shown: a card is drawn only once its outline is. */
  shownId: string | undefined;
  /** Brings the outline holding the target into view. */
  showOutline(id: string): void;
  /** The card's element while it is drawn. */
  cardElement(nodeId: string): HTMLElement | undefined;
}

export interface FocusJump {
  /** The card a jump aims at, until it is drawn. */
  pending: string | null;
  /** The card ringed now. */
  highlighted: string | null;
}

export function useFocusJump(target: string | null, board: JumpBoard): FocusJump {
  const live = useRef(board);
  live.current = board;
  const done = useRef<string | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const { loaded, shownId } = board;

  useEffect(() => {
    const outlines = live.current.latest();
    if (!loaded || !outlines || !target || done.current === target) return;
    done.current = target;
    const holder = outlineOfNode(outlines, target);
    if (!holder) return;
    live.current.showOutline(holder.id);
    setPending(target);
  }, [loaded, target]);

  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stopCentring = useRef<() => void>(() => undefined);
  useEffect(
    () => () => {
      clearTimeout(timer.current);
      stopCentring.current();
    },
    [],
  );
  useEffect(() => {
    if (!pending) return;
    if (!live.current.cardElement(pending)) return;
    setPending(null);
    stopCentring.current();
    stopCentring.current = centreUntilStill(() => {
      const card = live.current.cardElement(pending);
      card?.scrollIntoView({ behavior: "instant", block: "center" });
      return card ? card.getBoundingClientRect().top : null;
    });
    setHighlighted(pending);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setHighlighted(null), HIGHLIGHT_MS);
  }, [pending, shownId]);

  return { pending, highlighted };
}
