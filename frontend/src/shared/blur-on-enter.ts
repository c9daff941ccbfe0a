import type { KeyboardEvent } from "react";

// One-line fields end editing on Enter by leaving the field, which is where
// the views store what was typed. Composition (IME) Enter is left alone.
export function blurOnEnter(event: KeyboardEvent<HTMLInputElement>): void {
  if (event.key === "Enter" && !event.nativeEvent.isComposing) {
    event.preventDefault();
    event.currentTarget.blur();
  }
}
