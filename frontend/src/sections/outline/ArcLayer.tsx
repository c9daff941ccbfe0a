// The plot arcs left of the spine: each a panel with its title and
// description beside a brace that spans its member cards.

import { useState } from "react";
import type { Outline, PlotArc } from "../../model/outline";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { GrowingField } from "../../shared/GrowingField";
import { type ArcBox, tagPalette } from "./rules";
import { Swatches } from "./Swatches";

export interface ArcActions {
  edit(arcId: string, change: Partial<Pick<PlotArc, "label" | "note" | "color">>): void;
  regroup(arcId: string): void;
  remove(arcId: string): void;
}

interface ArcLayerProps {
  outline: Outline;
  boxes: ReadonlyMap<string, ArcBox>;
  /** From `arcLanes` of the boxes. */
  lanes: ReadonlyMap<string, number>;
  assigning: boolean;
  actions: ArcActions;
}

/** The width of an arc, panel and brace together, and the gap between lanes. */
export const ARC_WIDTH = 176;
const LANE_GAP = 12;
/** Between the arcs and the spine. */
const SPINE_GAP = 40;

/** The room the board leaves left of the spine, so that every lane of arcs shows. */
export function arcRoom(lanes: ReadonlyMap<string, number>): number {
  const count = Math.max(1, ...[...lanes.values()].map((lane) => lane + 1));
  return SPINE_GAP + count * (ARC_WIDTH + LANE_GAP) + LANE_GAP;
}

export function ArcLayer({ outline, boxes, lanes, assigning, actions }: ArcLayerProps) {  return (
    <>
      {outline.groups.map((arc) => {
        const box = boxes.get(arc.id);
        if (!box) return null;
        const lane = lanes.get(arc.id) ?? 0;
        return (
          <ArcPanel
            key={arc.id}
            arc={arc}
            box={box}
            offset={lane * (ARC_WIDTH + LANE_GAP)}
            assigning={assigning}
            actions={actions}
          />
        );
      })}
    </>
  );
}

function ArcPanel(props: { arc: PlotArc; box: ArcBox; offset: number; assigning: boolean; actions: ArcActions }) {
  const { arc, box, offset, assigning, actions } = props;
  const [hovered, setHovered] = useState(false);
  const colours = tagPalette[arc.color];
  return (
    <div
      className="arc"
      data-arc-id={arc.id}
      style={{ top: box.top, minHeight: box.height, right: `calc(100% + ${SPINE_GAP + offset}px)` }}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <div className="arc-panel">
        <input
          type="text"
          className="arc-title-field"
          value={arc.label}
          placeholder="Plot arc"
          aria-label="Plot arc"
          style={{ color: colours.arcTitle }}
          onChange={(event) => actions.edit(arc.id, { label: event.target.value })}
          onKeyDown={blurOnEnter}
        />
        <GrowingField
          className="arc-note-field"
          value={arc.note}
          placeholder="Description…"
          onChange={(note) => actions.edit(arc.id, { note })}
        />
        {hovered && !assigning && (
          <div className="arc-actions">
            <Swatches current={arc.color} title={() => "Color"} onPick={(color) => actions.edit(arc.id, { color })} />
            <button type="button" className="card-action" onClick={() => actions.regroup(arc.id)}>
              regroup
            </button>
            <button type="button" className="card-action" onClick={() => actions.remove(arc.id)}>
              delete
            </button>
          </div>
        )}
      </div>
      <div className="brace" style={{ height: box.height, borderColor: colours.brace }} />
    </div>
  );
}
