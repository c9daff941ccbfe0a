// The codex body: a text area that knows bulleted lists and bold spans. Each
// of its own edits goes into the field as the field's own, so that undo in
// the field takes it back.

import { type KeyboardEvent, useLayoutEffect, useRef } from "react";
import { editField } from "../../editor/field-edits";
import { applyEdit, type TextEdit } from "../../model/text-edit";
import { bodyKeyEdit, toggleBold, toggleBullet } from "./bullet-rules";

interface BulletEditorProps {
  body: string;
  onChange: (body: string) => void;
}

interface Selection {
  start: number;
  end: number;
  /**
   * The body the edit makes. An edit that changes nothing (Shift+Tab at the
   * top level) is not drawn, and its selection must not land on a later one.
   */
  body: string;
}

export function BulletEditor({ body, onChange }: BulletEditorProps) {
  const fieldRef = useRef<HTMLTextAreaElement>(null);
  // Put back after the next change is drawn, in case drawing moved it.
  const selectionAfterChange = useRef<Selection | null>(null);

  useLayoutEffect(() => {
    const field = fieldRef.current;
    if (!field) return;
    field.style.height = "auto";
    field.style.height = `${field.scrollHeight + field.offsetHeight - field.clientHeight}px`;
    const selection = selectionAfterChange.current;
    selectionAfterChange.current = null;
    if (selection?.body === body) {
      field.setSelectionRange(selection.start, selection.end);
      field.focus();
    }
  }, [body]);

  const apply = (edit: TextEdit) => {
    const field = fieldRef.current;
    if (!field) return;
    field.focus();
    const edited = applyEdit(field.value, edit);
    selectionAfterChange.current = { start: edit.selectionStart, end: edit.selectionEnd, body: edited };
    // Its own edit reports the change through the input event.
    if (!editField(field, edit)) onChange(field.value);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing) return;
    const { value, selectionStart, selectionEnd } = event.currentTarget;
    const edit = bodyKeyEdit(value, selectionStart, selectionEnd, {
      key: event.key,
      shift: event.shiftKey,
      mod: event.ctrlKey || event.metaKey,
      alt: event.altKey,
    });
    if (!edit) return;
    event.preventDefault();
    apply(edit);
  };

  const fromButton = (rule: (text: string, start: number, end: number) => TextEdit) => () => {
    const field = fieldRef.current;
    if (field) apply(rule(field.value, field.selectionStart, field.selectionEnd));
  };

  // The buttons take no focus, so the text area keeps its selection.
  const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

  return (
    <div className="bullet-editor">
      <div className="bullet-editor-bar">
        <span className="field-label">Entry</span>
        <button
          type="button"
          className="bold-button"
          title="Bold the selection (Ctrl+B)"
          onMouseDown={keepFocus}
          onClick={fromButton(toggleBold)}
        >
          B
        </button>
        <button
          type="button"
          title="Toggle a bullet on the current line"
          onMouseDown={keepFocus}
          onClick={fromButton((text, start) => toggleBullet(text, start))}
        >
          • Bullet
        </button>
      </div>
      <textarea
        ref={fieldRef}
        className="bullet-editor-body"
        value={body}
        placeholder="Write the lore — history, rules, who rules where, how the magic works…"
        spellCheck
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
