import { type Ref, useCallback, useMemo } from "react";
import { api } from "../bridge";
import type { DocFormat } from "../model/document";
import { fallbackTitle, type DocKind } from "../model/file-names";
import type { FocusSettings } from "../model/focus";
import type { DocRef } from "../model/sections";
import type { SearchSteps } from "./find-steps";
import { type EditorHandle, ProseEditor } from "./ProseEditor";
import { changeSaver } from "./save-change";

interface DocumentEditorProps {
  path: string;
  doc: DocRef;
  format: DocFormat;
  focusMode?: boolean;
  focusSettings?: FocusSettings;
  handle?: Ref<EditorHandle>;
  search?: SearchSteps | null;
  onSaved: (kind: DocKind, filename: string, title: string, wordCount: number) => void;
}

// The prose editor bound to one chapter or scene file. Build it anew (a React
// key) for another document.
export function DocumentEditor(props: DocumentEditorProps) {
  const { path, doc, onSaved, ...passedOn } = props;
  const { kind, filename } = doc;
  const read = useCallback(
    () => (kind === "chapter" ? api.ReadChapter(path, filename) : api.ReadScene(path, filename)),
    [path, kind, filename],
  );
  const write = useMemo(
    () =>
      changeSaver({
        whole: (text) => (kind === "chapter" ? api.WriteChapter(path, filename, text) : api.WriteScene(path, filename, text)),
        change: (stamp, edit) => api.WriteDocumentChange(path, kind, filename, stamp, edit.from, edit.to, edit.insert),
      }),
    [path, kind, filename],
  );
  const saved = useCallback(
    (title: string, wordCount: number) => onSaved(kind, filename, title, wordCount),
    [onSaved, kind, filename],
  );
  return (
    <ProseEditor {...passedOn} read={read} write={write} onSaved={saved} fallbackTitle={fallbackTitle(kind, filename)} />
  );
}
