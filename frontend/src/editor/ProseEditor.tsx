// The writing surface for one chapter or scene: a title field, the body field
// over its segment overlay, and the word-count and save status bar. It reads
// its file once when created and saves by itself a moment after each change.

import {
  type ChangeEvent,
  type KeyboardEvent,
  type Ref,
  type SyntheticEvent,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
} from "react";
import { errorMessage, saveStatusText, useAutosave } from "../shared/autosave";
import { blurOnEnter } from "../shared/blur-on-enter";
import { useWhileShown } from "../shared/load";
import {
  countWords,
  countWordsAfterEdit,
  docFormat,
  joinDocument,
  splitDocument,
  trimSpace,
} from "../model/document";
import { effectiveFocus, type FocusSettings, normalizeFocus } from "../model/focus";
import { editField, fieldEdit } from "./field-edits";
import { indentEdit, outdentEdit } from "./indent";
import { SegmentOverlay } from "./SegmentOverlay";
import { applyEdit, type Replacement } from "../model/text-edit";
import "./editor.css";

export interface EditorHandle {
  /**
   * Forgets the pending change so that nothing is written when the editor
   * closes; resolves once a write already running has settled.
   */
  discard(): Promise<void>;
}

export interface ProseEditorProps {
  /** Returns the file's whole text. */
  read: () => Promise<string>;
  /** Replaces the file's whole text. */
  write: (text: string) => Promise<unknown>;
  /** After each successful write: the title written and the body's word count. */
  onSaved?: (title: string, wordCount: number) => void;
  /** The title used when the title field is left blank. */
  fallbackTitle: string;
  /** Receives the editor's handle while it exists, and null afterwards. */
  handle?: Ref<EditorHandle>;
  focusMode?: boolean;
  focusSettings?: Partial<FocusSettings> | null;
  /** "md" or "txt"; anything else is "md". */
  format?: string;
}

const SCROLLING_MS = 900;

type Loading = { state: "loading" } | { state: "loaded" } | { state: "failed"; error: string };

function setRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

const numberFormat = new Intl.NumberFormat();

export function ProseEditor(props: ProseEditorProps) {
  const { read, focusMode = false, handle } = props;
  const format = docFormat(props.format);
  const aids = effectiveFocus(normalizeFocus(props.focusSettings), focusMode);
  const { dimSentences: dimming, typewriter } = aids;

  const [loading, setLoading] = useState<Loading>({ state: "loading" });
  const [title, setTitle] = useState("");
  const [words, setWords] = useState(0);
  const [titleFocused, setTitleFocused] = useState(false);
  const [scrolling, setScrolling] = useState(false);
  const [resizes, setResizes] = useState(0);

  // The latest texts, caret, aids and props, for timers, the overlay and the
  // write on close. The body and caret live only here: a keystroke redraws
  // the overlay directly instead of rendering the editor again. `field` is
  // the body field once shown, kept for the write on close; `words` is the
  // body's count while the status bar shows it.
  const latest = useRef({
    title,
    body: "",
    caret: 0,
    words: null as number | null,
    props,
    format,
    aids,
    field: null as HTMLTextAreaElement | null,
  });
  latest.current.props = props;
  latest.current.format = format;
  latest.current.aids = aids;

  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const overlayRef = useRef<HTMLDivElement>(null);
  const overlay = useRef<SegmentOverlay | null>(null);
  const caretLineFrame = useRef(0);
  const scrollingTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const autosave = useAutosave(async () => {
    const { title: typed, props: current, format: f } = latest.current;
    const text = fieldText();
    const written = trimSpace(typed) || current.fallbackTitle;
    await current.write(joinDocument(written, text, f));
    current.onSaved?.(trimSpace(written), countWords(text));
  });
  const { changed, discard } = autosave;
  const showStatus = !aids.hideWordCount || autosave.status === "error";

  const whileShown = useWhileShown();
  useEffect(() => {
    whileShown(read()).then(
      (text) => {
        const parts = splitDocument(text, latest.current.format);
        latest.current.title = parts.title;
        latest.current.body = parts.body;
        setTitle(parts.title);
        setLoading({ state: "loaded" });
      },
      (error: unknown) => setLoading({ state: "failed", error: errorMessage(error) }),
    );
    // The file is read once, when the editor is created.
  }, []);

  useEffect(() => {
    setRef(handle, { discard });
    return () => setRef(handle, null);
  }, [handle, discard]);

  useEffect(() => {
    const onResize = () => setResizes((n) => n + 1);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      clearTimeout(scrollingTimer.current);
      cancelAnimationFrame(caretLineFrame.current);
    };
  }, []);

  const loaded = loading.state === "loaded";

  // The body field is not controlled: with a chapter's worth of text, having
  // React compare and copy its value (and its default value) on every
  // keystroke costs more than the keystroke itself. It is filled once, when
  // loaded, and is the source of every later change.
  useLayoutEffect(() => {
    if (!loaded || !fieldRef.current) return;
    latest.current.field = fieldRef.current;
    fieldRef.current.value = latest.current.body;
  }, [loaded]);

  useEffect(() => {
    if (focusMode && loaded) fieldRef.current?.focus();
  }, [focusMode, loaded]);

  const followScroll = useCallback(() => {
    const field = fieldRef.current;
    const layer = overlayRef.current;
    if (!field || !layer) return;
    layer.scrollTop = field.scrollTop;
    layer.scrollLeft = field.scrollLeft;
  }, []);

  // Typewriter scrolling: the caret's line in the middle of the field. Done
  // just before the next frame, when the field has taken the keystroke and
  // revealed its caret, so that the frame lays the text out once.
  const placeCaretLine = useCallback(() => {
    if (caretLineFrame.current) return;
    caretLineFrame.current = requestAnimationFrame(() => {
      caretLineFrame.current = 0;
      const field = fieldRef.current;
      const marker = latest.current.aids.typewriter ? overlay.current?.caretMarker() : null;
      if (field && marker) {
        const middle = marker.offsetTop + marker.offsetHeight / 2 - field.clientHeight / 2;
        const most = field.scrollHeight - field.clientHeight;
        field.scrollTop = Math.max(0, Math.min(middle, most));
      }
      followScroll();
    });
  }, [followScroll]);

  const redraw = useCallback(() => {
    const { body, caret, aids: inForce } = latest.current;
    overlay.current?.draw(body, caret, { dimming: inForce.dimSentences, typewriter: inForce.typewriter });
    placeCaretLine();
  }, [placeCaretLine]);

  // The overlay is made when the fields are shown, and drawn afresh when an aid changes.
  useLayoutEffect(() => {
    if (loaded && overlayRef.current) {
      overlay.current ??= new SegmentOverlay(overlayRef.current);
      redraw();
    }
  }, [loaded, dimming, typewriter, redraw]);

  const countBody = (count: number | null) => {
    latest.current.words = count;
    if (count !== null) setWords(count);
  };

  // Counted only while shown, and after a known edit only where it changed.
  useLayoutEffect(() => {
    countBody(loaded && showStatus ? countWords(latest.current.body) : null);
  }, [loaded, showStatus]);

  const showBody = (text: string, at: number, edit: Replacement | null = null) => {
    const { body: before, words: counted } = latest.current;
    latest.current.body = text;
    latest.current.caret = at;
    if (!showStatus) countBody(null);
    else if (edit && counted !== null) countBody(countWordsAfterEdit(before, text, counted, edit));
    else countBody(countWords(text));
    redraw();
  };

  const editBody = (text: string, at: number, edit: Replacement | null = null) => {
    showBody(text, at, edit);
    changed();
  };

  // What is written is the field's own text. The body worked out from its
  // edits only draws the overlay and counts words; should it ever differ, it
  // is put right here, when the writer has paused.
  const fieldText = () => {
    const { field, body, caret } = latest.current;
    if (field && field.value !== body) showBody(field.value, caret);
    return latest.current.body;
  };

  // The field's input events are taken directly rather than as React change
  // events, which read the field's whole value on every keystroke.
  const onBodyInput = useRef(editBody);
  onBodyInput.current = editBody;
  useLayoutEffect(() => {
    const field = fieldRef.current;
    if (!loaded || !field) return;
    const onInput = (event: Event) => {
      event.stopPropagation();
      const { inputType = "", data = null } = event instanceof InputEvent ? event : {};
      const at = field.selectionStart;
      const facts = { inputType, data, length: field.textLength, selectionStart: at, selectionEnd: field.selectionEnd };
      const { body } = latest.current;
      const edit = fieldEdit(body, facts);
      onBodyInput.current(edit ? applyEdit(body, edit) : field.value, at, edit);
    };
    field.addEventListener("input", onInput);
    return () => field.removeEventListener("input", onInput);
  }, [loaded]);

  const moveCaret = (at: number) => {
    if (at === latest.current.caret) return;
    latest.current.caret = at;
    redraw();
  };

  const onTitleChange = (event: ChangeEvent<HTMLInputElement>) => {
    latest.current.title = event.target.value;
    setTitle(event.target.value);
    changed();
  };

  const onTitleBlur = () => {
    setTitleFocused(false);
    if (trimSpace(latest.current.title) === "") {
      latest.current.title = latest.current.props.fallbackTitle;
      setTitle(latest.current.props.fallbackTitle);
    }
  };

  const onSelect = (event: SyntheticEvent<HTMLTextAreaElement>) => moveCaret(event.currentTarget.selectionStart);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Tab" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    const field = event.currentTarget;
    const { value, selectionStart, selectionEnd } = field;
    const edit = event.shiftKey
      ? outdentEdit(value, selectionStart, selectionEnd)
      : indentEdit(value, selectionStart, selectionEnd);
    if (!edit) return;
    if (!editField(field, edit)) editBody(field.value, edit.selectionStart);
    moveCaret(edit.selectionStart);
  };

  const onWheel = () => {
    setScrolling(true);
    clearTimeout(scrollingTimer.current);
    scrollingTimer.current = setTimeout(() => setScrolling(false), SCROLLING_MS);
  };

  // The overlay's right padding is the field's plus its scroll bar, so that
  // both wrap every line at the same place even where scroll bars take no
  // room or another width than the style sheet's 8 px.
  useLayoutEffect(() => {
    const field = fieldRef.current;
    const layer = overlayRef.current;
    if (!field || !layer) return;
    const scrollBar = field.offsetWidth - field.clientWidth;
    layer.style.paddingRight = `${parseFloat(getComputedStyle(field).paddingRight) + scrollBar}px`;
    placeCaretLine();
  }, [loaded, resizes, placeCaretLine]);

  if (loading.state === "loading") return <div className="prose-editor" />;
  if (loading.state === "failed") {
    return (
      <div className="prose-editor">
        <p className="editor-error">{loading.error}</p>
      </div>
    );
  }

  const boxClass = ["editor-box", aids.dimSentences && "dimming", aids.typewriter && "typewriter", scrolling && "scrolling"]
    .filter(Boolean)
    .join(" ");
  return (
    <div className="prose-editor">
      <input
        className={"editor-title" + (aids.dimTitle && !titleFocused ? " dim" : "")}
        value={title}
        placeholder="Title"
        aria-label="Title"
        spellCheck
        onChange={onTitleChange}
        onKeyDown={blurOnEnter}
        onFocus={() => setTitleFocused(true)}
        onBlur={onTitleBlur}
      />
      <div className={boxClass}>
        <div className="segment-overlay" ref={overlayRef} aria-hidden="true" />
        <textarea
          ref={fieldRef}
          className="editor-body"
          placeholder="Start writing…"
          aria-label="Text"
          spellCheck
          onSelect={onSelect}
          onKeyDown={onKeyDown}
          onScroll={followScroll}
          onWheel={onWheel}
        />
      </div>
      {showStatus ? (
        <div className="editor-status">
          <span>{numberFormat.format(words)} words</span>
          <span className={"save-" + autosave.status} role="status">
            {saveStatusText(autosave)}
          </span>
        </div>
      ) : (
        // With the bar hidden the save state is still read out.
        <p className="visually-hidden" role="status">
          {saveStatusText(autosave)}
        </p>
      )}
    </div>
  );
}
