// The writing surface for one chapter or scene: a title field, the body field
// over its segment overlay, and the word-count and save status bar. It reads
// its file once when created and saves by itself a moment after each change.

import {
  type ChangeEvent,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
  type Ref,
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
import { centreUntilStill } from "../shared/centre-until-still";
import { BodyField } from "./BodyField";
import { plainText } from "./blocks";
import {
  type DocMatch,
  type DocSelection,
  docMatches,
  findStepKey,
  landingMatch,
  type SearchSteps,
  stepMatch,
} from "./find-steps";
import { indentEdit, outdentEdit } from "./indent";
import { documentPreview, isTooLargeToEdit, READ_ONLY_NOTICE } from "./large-document";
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
  /** The search the writer jumped from: the editor lands on its match, and F3 steps through them. */
  search?: SearchSteps | null;
}

const SCROLLING_MS = 900;
const BODY_PLACEHOLDER = "Start writing…";

type Loading =
  | { state: "loading" }
  | { state: "loaded" }
  | { state: "failed"; error: string }
  | { state: "tooLarge"; title: string; beginning: string };

/** Scrolls the field to put its selection's middle in its own; gives the selection's top after, or null without one. */
function centreSelection(field: HTMLElement): number | null {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0 || !field.contains(selection.anchorNode)) return null;
  const range = selection.getRangeAt(0);
  const box = range.getBoundingClientRect();
  const view = field.getBoundingClientRect();
  field.scrollTop += box.top + box.height / 2 - (view.top + field.clientTop + field.clientHeight / 2);
  return range.getBoundingClientRect().top;
}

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
    /** The edit made since the overlay was last drawn, when known. */
    change: null as Replacement | null,
    props,
    format,
    aids,
    field: null as BodyField | null,
  });
  latest.current.props = props;
  latest.current.format = format;
  latest.current.aids = aids;

  const titleRef = useRef<HTMLInputElement>(null);
  const fieldRef = useRef<HTMLDivElement>(null);
  const overlayRef = useRef<HTMLDivElement>(null);
  const overlay = useRef<SegmentOverlay | null>(null);
  const caretLineFrame = useRef(0);
  const scrollingTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stopCentring = useRef<() => void>(() => undefined);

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
        if (isTooLargeToEdit(text)) {
          setLoading({ state: "tooLarge", ...documentPreview(text, latest.current.format) });
          return;
        }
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
      stopCentring.current();
    };
  }, []);

  const loaded = loading.state === "loaded";

  // The body field is not React's: it is filled once, when loaded, and is
  // the source of every later change.
  useLayoutEffect(() => {
    if (!loaded || !fieldRef.current) return;
    const field = new BodyField(fieldRef.current, () => redraw());
    field.fill(latest.current.body);
    fieldRef.current.classList.toggle("empty", latest.current.body === "");
    latest.current.field = field;
    return () => field.disconnect();
  }, [loaded]);

  // Focused from here, the field keeps the caret it had.
  useEffect(() => {
    if (!focusMode || !loaded || !fieldRef.current) return;
    fieldRef.current.focus({ preventScroll: true });
    latest.current.field?.select(latest.current.caret);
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
      const caret = latest.current.aids.typewriter ? overlay.current?.caretMiddle() : null;
      if (field && typeof caret === "number") {
        const middle = caret - field.clientHeight / 2;
        const most = field.scrollHeight - field.clientHeight;
        field.scrollTop = Math.max(0, Math.min(middle, most));
      }
      followScroll();
    });
  }, [followScroll]);

  const redraw = useCallback(() => {
    const { body, caret, aids: inForce, change } = latest.current;
    latest.current.change = null;
    const options = { dimming: inForce.dimSentences, typewriter: inForce.typewriter };
    overlay.current?.draw(body, caret, options, change, latest.current.field?.layout());
    placeCaretLine();
  }, [placeCaretLine]);

  // The overlay is made when the fields are shown, and drawn afresh when an aid changes.
  useLayoutEffect(() => {
    if (loaded && overlayRef.current) {
      overlay.current ??= new SegmentOverlay(overlayRef.current, placeCaretLine);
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
    if ((before === "") !== (text === "")) fieldRef.current?.classList.toggle("empty", text === "");
    latest.current.body = text;
    latest.current.caret = at;
    latest.current.change = edit;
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
    const text = field?.read();
    if (text !== undefined && text !== body) showBody(text, caret);
    return latest.current.body;
  };

  // Takes what the page changed in the field since last asked, and where the caret went.
  const takeFieldEdits = () => {
    const field = latest.current.field;
    if (!field) return;
    const edit = field.takeEdit();
    const at = field.selection()?.start ?? latest.current.caret;
    if (edit) editBody(applyEdit(latest.current.body, edit), at, edit);
    else moveCaret(at);
  };
  const onFieldChange = useRef(takeFieldEdits);
  onFieldChange.current = takeFieldEdits;

  // The field's input events are taken directly rather than through React;
  // the caret follows the page's selection.
  useLayoutEffect(() => {
    const element = fieldRef.current;
    if (!loaded || !element) return;
    const onInput = (event: Event) => {
      event.stopPropagation();
      onFieldChange.current();
    };
    const onSelectionChange = () => {
      const focus = document.getSelection()?.focusNode;
      if (focus && element.contains(focus)) onFieldChange.current();
    };
    // No formatting from the keyboard or the page's own commands.
    const onBeforeInput = (event: InputEvent) => {
      if (event.inputType.startsWith("format")) event.preventDefault();
    };
    element.addEventListener("input", onInput);
    element.addEventListener("beforeinput", onBeforeInput);
    document.addEventListener("selectionchange", onSelectionChange);
    return () => {
      element.removeEventListener("input", onInput);
      element.removeEventListener("beforeinput", onBeforeInput);
      document.removeEventListener("selectionchange", onSelectionChange);
    };
  }, [loaded]);

  function moveCaret(at: number) {
    if (at === latest.current.caret) return;
    latest.current.caret = at;
    redraw();
  }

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

  // An edit of the field's own, so that its undo takes it back; when the
  // page refuses it, the text is replaced directly.
  const replaceInField = (edit: Replacement) => {
    const field = latest.current.field;
    if (!field) return;
    takeFieldEdits();
    const expected = applyEdit(latest.current.body, edit);
    field.select(edit.from, edit.to);
    const done =
      edit.insert === "" ? document.execCommand("delete", false) : document.execCommand("insertText", false, edit.insert);
    takeFieldEdits();
    if (!done || latest.current.body !== expected) {
      field.fill(expected);
      editBody(expected, edit.from + edit.insert.length);
    }
  };

  // The search's matches: a jump lands on one, F3 and Shift+F3 go from one
  // to the next, and past the document's ends the search goes on to its
  // other hits. A match is the page's own selection, so typing replaces it.
  const selectMatch = (match: DocMatch) => {
    stopCentring.current();
    const title = titleRef.current;
    if (match.field === "title") {
      title?.focus();
      title?.setSelectionRange(match.at, match.at + match.length);
      return;
    }
    const field = latest.current.field;
    const element = fieldRef.current;
    if (!field || !element) return;
    element.focus({ preventScroll: true });
    // Selected again each time the lines around it may have been laid out
    // anew: WebKit places a selection made in lines not laid out yet
    // elsewhere for typing than where it shows it.
    stopCentring.current = centreUntilStill(() => {
      field.select(match.at, match.at + match.length);
      return centreSelection(element);
    });
  };

  const searchSelection = (): DocSelection => {
    const title = titleRef.current;
    if (title && document.activeElement === title) {
      return { field: "title", start: title.selectionStart ?? 0, end: title.selectionEnd ?? 0 };
    }
    const { caret } = latest.current;
    return { field: "body", ...(latest.current.field?.selection() ?? { start: caret, end: caret }) };
  };

  const matchesNow = (search: SearchSteps) => docMatches(latest.current.title, fieldText(), search.find);

  // The shell's F3 (on to the next hit) does not also run.
  const onSearchKey = (event: KeyboardEvent<HTMLElement>): boolean => {
    const direction = findStepKey(event);
    const search = latest.current.props.search;
    if (direction === null || !search) return false;
    event.preventDefault();
    event.stopPropagation();
    const next = stepMatch(matchesNow(search), searchSelection(), direction);
    if (next) selectMatch(next);
    else search.beyond(direction);
    return true;
  };

  // After the search panel has closed and given the focus back.
  const landing = props.search?.landing ?? null;
  useEffect(() => {
    const search = latest.current.props.search;
    if (!loaded || !landing || !search) return;
    const match = landingMatch(matchesNow(search), landing);
    if (match) selectMatch(match);
    // Each jump lands once.
  }, [loaded, landing]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.nativeEvent.isComposing || onSearchKey(event)) return;
    const field = latest.current.field;
    const command = event.ctrlKey || event.metaKey;
    // No bold, italic or underline: the body is plain text.
    if (command && !event.altKey && ["b", "i", "u"].includes(event.key.toLowerCase())) event.preventDefault();
    // Shift+Enter is a line feed like Enter: a new block, not a break inside one.
    if (event.key === "Enter" && event.shiftKey && !command) {
      event.preventDefault();
      document.execCommand("insertParagraph", false);
    }
    if (event.key !== "Tab" || !field) return;
    event.preventDefault();
    takeFieldEdits();
    const { body } = latest.current;
    const { start, end } = field.selection() ?? { start: latest.current.caret, end: latest.current.caret };
    const edit = event.shiftKey ? outdentEdit(body, start, end) : indentEdit(body, start, end);
    if (!edit) return;
    replaceInField(edit);
    field.select(edit.selectionStart, edit.selectionEnd);
    moveCaret(edit.selectionStart);
    requestAnimationFrame(() => {
      if (document.activeElement === fieldRef.current) field.select(edit.selectionStart, edit.selectionEnd);
    });
  };

  // Pasted and dropped text arrives as plain text, as typed.
  const onPaste = (event: ClipboardEvent<HTMLDivElement>) => {
    event.preventDefault();
    const text = plainText(event.clipboardData.getData("text/plain"));
    if (text !== "") document.execCommand("insertText", false, text);
  };

  const dragged = useRef<{ start: number; end: number } | null>(null);
  const onDragStart = () => {
    dragged.current = latest.current.field?.selection() ?? null;
  };
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    const field = latest.current.field;
    const text = plainText(event.dataTransfer.getData("text/plain"));
    const source = dragged.current;
    dragged.current = null;
    const point = document.caretRangeFromPoint?.(event.clientX, event.clientY);
    if (!field || text === "" || !point) return;
    takeFieldEdits();
    document.getSelection()?.removeAllRanges();
    document.getSelection()?.addRange(point);
    let at = field.selection()?.start ?? latest.current.caret;
    // Moved within the field: taken from where it was, put where it fell.
    if (source && source.end > source.start) {
      if (at >= source.start && at <= source.end) return;
      replaceInField({ from: source.start, to: source.end, insert: "" });
      if (at > source.end) at -= source.end - source.start;
    }
    replaceInField({ from: at, to: at, insert: text });
    field.select(at, at + text.length);
  };

  // Focused from elsewhere (a panel giving the focus back), the field gets
  // its caret back; the page would put it at the start. A click places its own.
  const pointing = useRef(false);
  const onFieldFocus = () => {
    if (!pointing.current) latest.current.field?.select(latest.current.caret);
    pointing.current = false;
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
  if (loading.state === "tooLarge") {
    return (
      <div className="prose-editor">
        <input className="editor-title" value={loading.title} aria-label="Title" readOnly />
        <p className="editor-notice" role="status">
          {READ_ONLY_NOTICE}
        </p>
        <pre className="editor-preview" aria-label="Text">
          {loading.beginning}
        </pre>
      </div>
    );
  }

  const boxClass = ["editor-box", aids.dimSentences && "dimming", aids.typewriter && "typewriter", scrolling && "scrolling"]
    .filter(Boolean)
    .join(" ");
  return (
    <div className="prose-editor">
      <input
        ref={titleRef}
        className={"editor-title" + (aids.dimTitle && !titleFocused ? " dim" : "")}
        value={title}
        placeholder="Title"
        aria-label="Title"
        spellCheck
        onChange={onTitleChange}
        onKeyDown={(event) => onSearchKey(event) || blurOnEnter(event)}
        onFocus={() => setTitleFocused(true)}
        onBlur={onTitleBlur}
      />
      <div className={boxClass}>
        <div className="segment-overlay" ref={overlayRef} aria-hidden="true" />
        <div
          ref={fieldRef}
          className="editor-body"
          contentEditable
          suppressContentEditableWarning
          role="textbox"
          aria-multiline="true"
          aria-placeholder={BODY_PLACEHOLDER}
          data-placeholder={BODY_PLACEHOLDER}
          aria-label="Text"
          spellCheck
          onKeyDown={onKeyDown}
          onMouseDown={() => (pointing.current = true)}
          onFocus={onFieldFocus}
          onBlur={() => (pointing.current = false)}
          onPaste={onPaste}
          onDragStart={onDragStart}
          onDrop={onDrop}
          onDragEnd={() => (dragged.current = null)}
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
