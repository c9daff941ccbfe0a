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
  useMemo,
  useRef,
  useState,
} from "react";
import { errorMessage, saveStatusText, useAutosave } from "../../../shared/autosave";
import { blurOnEnter } from "../../../shared/blur-on-enter";
import { countWords, docFormat, joinDocument, splitDocument, trimSpace } from "../../../shared/document";
import { effectiveFocus, type FocusSettings, normalizeFocus } from "../../../shared/focus";
import { applyEdit, indentEdit, outdentEdit } from "./indent";
import { SegmentOverlay } from "./SegmentOverlay";
import "./editor.css";

export interface EditorHandle {
  /** Forgets the pending change so that nothing is written when the editor closes. */
  discard(): void;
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
  const typewriter = aids.typewriter;

  const [loading, setLoading] = useState<Loading>({ state: "loading" });
  const [title, setTitle] = useState("");
  const [body, setBody] = useState("");
  const [caret, setCaret] = useState(0);
  const [titleFocused, setTitleFocused] = useState(false);
  const [scrolling, setScrolling] = useState(false);
  const [resizes, setResizes] = useState(0);

  // The latest texts and props, for timers and for the write on close.
  const latest = useRef({ title, body, props, format });
  latest.current.props = props;
  latest.current.format = format;

  const fieldRef = useRef<HTMLTextAreaElement>(null);
  const overlayRef = useRef<HTMLDivElement>(null);
  const pendingSelection = useRef<[number, number] | null>(null);
  const scrollingTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const autosave = useAutosave(async () => {
    const { title: typed, body: text, props: current, format: f } = latest.current;
    const written = trimSpace(typed) || current.fallbackTitle;
    await current.write(joinDocument(written, text, f));
    current.onSaved?.(trimSpace(written), countWords(text));
  });
  const { changed, discard } = autosave;

  useEffect(() => {
    let live = true;
    read().then(
      (text) => {
        if (!live) return;
        const parts = splitDocument(text, latest.current.format);
        latest.current.title = parts.title;
        latest.current.body = parts.body;
        setTitle(parts.title);
        setBody(parts.body);
        setLoading({ state: "loaded" });
      },
      (error: unknown) => live && setLoading({ state: "failed", error: errorMessage(error) }),
    );
    return () => {
      live = false;
    };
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
    };
  }, []);

  const loaded = loading.state === "loaded";

  // The body field is not controlled: with a chapter's worth of text, having
  // React compare and copy its value (and its default value) on every
  // keystroke costs more than the keystroke itself. It is filled once, when
  // loaded, and is the source of every later change.
  useLayoutEffect(() => {
    if (loaded && fieldRef.current) fieldRef.current.value = latest.current.body;
  }, [loaded]);

  useEffect(() => {
    if (focusMode && loaded) fieldRef.current?.focus();
  }, [focusMode, loaded]);

  const editBody = useCallback(
    (text: string, at: number) => {
      latest.current.body = text;
      setBody(text);
      setCaret(at);
      changed();
    },
    [changed],
  );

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

  const onBodyChange = (event: ChangeEvent<HTMLTextAreaElement>) =>
    editBody(event.target.value, event.target.selectionStart);

  const onSelect = (event: SyntheticEvent<HTMLTextAreaElement>) => setCaret(event.currentTarget.selectionStart);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Tab" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    const field = event.currentTarget;
    const { value, selectionStart, selectionEnd } = field;
    const edit = event.shiftKey
      ? outdentEdit(value, selectionStart, selectionEnd)
      : indentEdit(value, selectionStart, selectionEnd);
    if (!edit) return;
    const expected = applyEdit(value, edit);
    // As an ordinary edit of the field, so that its own undo takes it back.
    field.setSelectionRange(edit.from, edit.to);
    const inserted =
      edit.insert === ""
        ? document.execCommand("delete", false)
        : document.execCommand("insertText", false, edit.insert);
    if (!inserted || field.value !== expected) {
      field.value = expected;
      editBody(expected, edit.selectionStart);
    }
    field.setSelectionRange(edit.selectionStart, edit.selectionEnd);
    pendingSelection.current = [edit.selectionStart, edit.selectionEnd];
    setCaret(edit.selectionStart);
  };

  const followScroll = () => {
    const field = fieldRef.current;
    const overlay = overlayRef.current;
    if (!field || !overlay) return;
    overlay.scrollTop = field.scrollTop;
    overlay.scrollLeft = field.scrollLeft;
  };

  const onWheel = () => {
    setScrolling(true);
    clearTimeout(scrollingTimer.current);
    scrollingTimer.current = setTimeout(() => setScrolling(false), SCROLLING_MS);
  };

  // A selection set by Tab holds through the redraw its edit caused.
  useLayoutEffect(() => {
    const selection = pendingSelection.current;
    if (!selection) return;
    pendingSelection.current = null;
    fieldRef.current?.setSelectionRange(selection[0], selection[1]);
  });

  // The overlay's right padding is the field's plus its scroll bar, so that
  // both wrap every line at the same place even where scroll bars take no
  // room or another width than the style sheet's 8 px.
  useLayoutEffect(() => {
    const field = fieldRef.current;
    const overlay = overlayRef.current;
    if (!field || !overlay) return;
    const scrollBar = field.offsetWidth - field.clientWidth;
    overlay.style.paddingRight = `${parseFloat(getComputedStyle(field).paddingRight) + scrollBar}px`;
  }, [loaded, resizes]);

  // Typewriter scrolling: the caret's line in the middle of the field. Done
  // just before the next frame, when the field has taken the keystroke and
  // revealed its caret, so that the frame lays the text out once.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      const field = fieldRef.current;
      const marker = overlayRef.current?.querySelector<HTMLElement>(".caret-marker");
      if (field && typewriter && marker) {
        const middle = marker.offsetTop + marker.offsetHeight / 2 - field.clientHeight / 2;
        const most = field.scrollHeight - field.clientHeight;
        field.scrollTop = Math.max(0, Math.min(middle, most));
      }
      followScroll();
    });
    return () => cancelAnimationFrame(frame);
  }, [caret, body, typewriter, loaded, resizes]);

  const showStatus = !aids.hideWordCount || autosave.status === "error";
  // Counted only while shown: a hidden count costs a pass over the text per keystroke.
  const words = useMemo(() => (showStatus ? countWords(body) : 0), [body, showStatus]);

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
        spellCheck
        onChange={onTitleChange}
        onKeyDown={blurOnEnter}
        onFocus={() => setTitleFocused(true)}
        onBlur={onTitleBlur}
      />
      <div className={boxClass}>
        <SegmentOverlay
          ref={overlayRef}
          body={body}
          caret={caret}
          dimming={aids.dimSentences}
          typewriter={aids.typewriter}
        />
        <textarea
          ref={fieldRef}
          className="editor-body"
          placeholder="Start writing…"
          spellCheck
          onChange={onBodyChange}
          onSelect={onSelect}
          onKeyDown={onKeyDown}
          onScroll={followScroll}
          onWheel={onWheel}
        />
      </div>
      {showStatus && (
        <div className="editor-status">
          <span>{numberFormat.format(words)} words</span>
          <span className={"save-" + autosave.status}>{saveStatusText(autosave)}</span>
        </div>
      )}
    </div>
  );
}
