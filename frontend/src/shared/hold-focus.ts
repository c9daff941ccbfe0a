/**
 * Keeps the keyboard focus inside `within` (on `target` whenever it strays)
 * until the returned clean-up, which gives it back to `returnTo`: what is
 * typed while an overlay is open must not reach the view behind it.
 */
export function holdFocus(within: HTMLElement | null, target: HTMLElement | null, returnTo: Element | null): () => void {
  if (!within) return () => undefined;
  const focusTarget = target ?? within;
  const keepInside = (event: FocusEvent) => {
    if (!(event.target instanceof Node && within.contains(event.target))) focusTarget.focus();
  };
  if (!within.contains(document.activeElement)) focusTarget.focus();
  document.addEventListener("focusin", keepInside);
  return () => {
    document.removeEventListener("focusin", keepInside);
    if (returnTo instanceof HTMLElement && returnTo.isConnected) returnTo.focus({ preventScroll: true });
  };
}
