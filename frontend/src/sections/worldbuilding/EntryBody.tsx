import type { Span } from "./body-markup";
import { bodyBlocks } from "./body-markup";

function Spans({ spans }: { spans: Span[] }) {
  return (
    <>
      {spans.map((span, i) => (span.bold ? <strong key={i}>{span.text}</strong> : <span key={i}>{span.text}</span>))}
    </>
  );
}

/** A codex body in view mode, built as elements from its lines. */
export function EntryBody({ body }: { body: string }) {
  return (
    <div className="entry-body">
      {bodyBlocks(body).map((block, i) => {
        switch (block.kind) {
          case "gap":
            return <div key={i} className="entry-gap" />;
          case "bullet":
            return (
              <div key={i} className="entry-bullet" style={{ marginLeft: `${block.depth * 1.4}em` }}>
                <span className="entry-glyph">{block.glyph} </span>
                <Spans spans={block.spans} />
              </div>
            );
          case "line":
            return (
              <div key={i} className="entry-line">
                <Spans spans={block.spans} />
              </div>
            );
        }
      })}
    </div>
  );
}
