// The prose editor in place of the spine while a card's or arm's document is
// open, under a bar that leads back to the outline.

import { DocumentEditor } from "../../editor/DocumentEditor";
import type { DocFormat } from "../../model/document";
import type { DocKind } from "../../model/file-names";
import { kindGlyphs } from "../../model/outline";

export interface OpenDoc {
  kind: DocKind;
  file: string;
}

interface OpenDocumentProps {
  path: string;
  format: DocFormat;
  doc: OpenDoc;
  onSaved: (kind: DocKind, filename: string, title: string, wordCount: number) => void;
  onBack: () => void;
}

export function OpenDocument({ path, format, doc, onSaved, onBack }: OpenDocumentProps) {
  return (
    <div className="outline-editor">
      <div className="outline-editor-bar">
        <button type="button" onClick={onBack}>
          ← Outline
        </button>
        <span className="dim">
          {kindGlyphs[doc.kind]} {doc.kind === "scene" ? "Scene" : "Chapter"} ·{" "}
          {doc.kind === "scene" ? "manuscript/scenes/" : "manuscript/"}
          {doc.file}
        </span>
      </div>
      <DocumentEditor
        key={`${doc.kind}:${doc.file}`}
        path={path}
        doc={{ kind: doc.kind, filename: doc.file }}
        format={format}
        onSaved={onSaved}
      />
    </div>
  );
}
