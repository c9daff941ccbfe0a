// The layer beneath the body field that draws its text: the field's own
// letters are transparent, so what the writer sees is this layer, cut into
// sentence segments that can fade, with a marker where the caret is.

import { forwardRef, memo, useRef } from "react";
import { LineChunks, type OverlayLine, OverlayModel, type Piece, samePieces } from "./overlay";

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

const sameItems = <T,>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, i) => item === b[i]);

// A block of lines, drawn again only when one of its lines changed.
const Chunk = memo(
  function Chunk({ lines, keys }: { lines: OverlayLine[]; keys: number[] }) {
    return (
      <div>
        {lines.map((line, i) => (
          <Line key={keys[i]} pieces={line.pieces} />
        ))}
      </div>
    );
  },
  (before, after) => sameItems(before.lines, after.lines) && sameItems(before.keys, after.keys),
);

export const SegmentOverlay = forwardRef<HTMLDivElement, SegmentOverlayProps>(function SegmentOverlay(
  { body, caret, dimming, typewriter },
  ref,
) {
  const model = useRef<{ lines: OverlayModel; chunks: LineChunks } | null>(null);
  model.current ??= { lines: new OverlayModel(), chunks: new LineChunks() };
  const { lines, keys } = model.current.lines.update(body, caret, { dimming, typewriter });
  return (
    <div className="segment-overlay" ref={ref} aria-hidden="true">
      {model.current.chunks.group(keys).map(({ key, from, to }) => (
        <Chunk key={key} lines={lines.slice(from, to)} keys={keys.slice(from, to)} />
      ))}
    </div>
  );
});
