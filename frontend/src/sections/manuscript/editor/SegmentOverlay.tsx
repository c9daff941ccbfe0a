// The layer beneath the body field that draws its text: the field's own
// letters are transparent, so what the writer sees is this layer, cut into
// sentence segments that can fade, with a marker where the caret is.

import { forwardRef, memo, useRef } from "react";
import { OverlayModel, type Piece, samePieces } from "./overlay";

interface SegmentOverlayProps {
  body: string;
  caret: number;
  dimming: boolean;
  typewriter: boolean;
}

// Lines are memoised on what they draw, so a keystroke redraws only the line
// it changed and those whose fading or marker changed.
const Line = memo(
  function Line({ pieces }: { pieces: Piece[] }) {
    return (
      <div className="line">
        {pieces.map((piece, i) =>
          "marker" in piece ? (
            <span key={i} className="caret-marker">
              {piece.marker}
            </span>
          ) : piece.className ? (
            <span key={i} className={piece.className}>
              {piece.text}
            </span>
          ) : (
            piece.text
          ),
        )}
      </div>
    );
  },
  (before, after) => before.pieces === after.pieces || samePieces(before.pieces, after.pieces),
);

export const SegmentOverlay = forwardRef<HTMLDivElement, SegmentOverlayProps>(function SegmentOverlay(
  { body, caret, dimming, typewriter },
  ref,
) {
  const model = useRef<OverlayModel | null>(null);
  model.current ??= new OverlayModel();
  const { lines, keys } = model.current.update(body, caret, { dimming, typewriter });
  return (
    <div className="segment-overlay" ref={ref} aria-hidden="true">
      {lines.map((line, i) => (
        <Line key={keys[i]} pieces={line.pieces} />
      ))}
    </div>
  );
});
