// The layer beneath the body field that draws its text: the field's own
// letters are transparent, so what the writer sees is this layer, cut into
// sentence segments that can fade, with a marker where the caret is.

import { forwardRef, memo, useMemo } from "react";
import { activeSegment, caretOnEmptyLine, splitSentences } from "./sentences";

const WORD_JOINER = "\u2060";
const ZERO_WIDTH_SPACE = "\u200B";

interface SegmentOverlayProps {
  body: string;
  caret: number;
  dimming: boolean;
  typewriter: boolean;
}

// Segments are memoised on their text and class, so a keystroke redraws only
// the segment it changed (and those whose fading changed).
const Seg = memo(function Seg({ text, className }: { text: string; className: string }) {
  return <span className={className}>{text}</span>;
});

export const SegmentOverlay = forwardRef<HTMLDivElement, SegmentOverlayProps>(function SegmentOverlay(
  { body, caret, dimming, typewriter },
  ref,
) {
  const cut = dimming || typewriter;
  const segments = useMemo(() => (cut ? splitSentences(body) : []), [body, cut]);
  const active = cut ? activeSegment(segments, caret) : -1;
  const fade = (i: number) => (dimming ? (i === active ? "seg active" : "seg dim") : "seg");

  let content: React.ReactNode = body;
  if (cut) {
    content = segments.map(({ start, end }, i) => {
      if (i !== active || !typewriter) return <Seg key={i} text={body.slice(start, end)} className={fade(i)} />;
      const at = Math.min(Math.max(caret, start), end);
      return (
        <span key={i} className={fade(i)}>
          {body.slice(start, at)}
          <span className="caret-marker">{caretOnEmptyLine(body, at) ? WORD_JOINER : ""}</span>
          {body.slice(at, end)}
        </span>
      );
    });
  }
  return (
    <div className="segment-overlay" ref={ref} aria-hidden="true">
      {content}
      <span className="seg">{ZERO_WIDTH_SPACE}</span>
    </div>
  );
});
