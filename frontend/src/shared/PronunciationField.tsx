import { useState } from "react";
import { trimSpace } from "../model/document";
import { blurOnEnter } from "./blur-on-enter";
import { IconButton } from "./IconButton";
import "./pronunciation-field.css";

interface PronunciationFieldProps {
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}

/**
 * How to say a name: shown while it has text, while it has the focus (a
 * field emptied by typing stays to be typed into), or once the writer asks
 * for it; else a button that asks for it. Removing it clears the text.
 */
export function PronunciationField({ value, placeholder, onChange }: PronunciationFieldProps) {
  const [opened, setOpened] = useState(false);
  const [focused, setFocused] = useState(false);
  if (!opened && !focused && trimSpace(value) === "") {
    return (
      <button type="button" className="link-button add-pronunciation" onClick={() => setOpened(true)}>
        + Add pronunciation
      </button>
    );
  }
  return (
    <label className="pronunciation-field">
      <span className="field-label">Pronunciation</span>
      <input
        value={value}
        placeholder={placeholder}
        spellCheck={false}
        autoFocus={opened && value === ""}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={blurOnEnter}
        onFocus={() => setFocused(true)}
        // The window losing the focus leaves the field where it is.
        onBlur={() => document.hasFocus() && setFocused(false)}
      />
      <IconButton
        title="Remove pronunciation"
        onClick={() => {
          onChange("");
          setOpened(false);
        }}
      >
        ✕
      </IconButton>
    </label>
  );
}
