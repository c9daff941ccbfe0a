// Where the plot arcs stand: each spans its member cards as the spine window
// places them, drawn or not, so a brace follows its cards' sizes; only arcs
// near the screen are drawn, in lanes that keep overlapping arcs apart.

import { useMemo } from "react";
import type { OutlineNode, PlotArc } from "../../model/outline";
import { arcRoom } from "./ArcLayer";
import { CONNECTOR_PX } from "./OutlineCard";
import { type ArcBox, arcLanes } from "./rules";
import { arcBoxes, arcsInBand } from "./spine-window";
import type { SpineWindow } from "./use-spine-window";

export interface ArcPlaces {
  /** The boxes of the arcs to draw. */
  drawn: ReadonlyMap<string, ArcBox>;
  lanes: ReadonlyMap<string, number>;
  /** The room left of the spine for every lane. */
  room: number;
}

export function useArcBoxes(
  arcs: readonly PlotArc[],
  nodes: readonly OutlineNode[],
  { tops, band }: Pick<SpineWindow, "tops" | "band">,
): ArcPlaces {
  const boxes = useMemo(() => arcBoxes(arcs, nodes, tops, CONNECTOR_PX), [arcs, nodes, tops]);
  const lanes = useMemo(() => arcLanes(boxes), [boxes]);
  return { drawn: arcsInBand(boxes, band), lanes, room: arcRoom(lanes) };
}
