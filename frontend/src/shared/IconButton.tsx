import type { ButtonHTMLAttributes } from "react";

interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /** Shown as the tooltip and read as the button's name, since the glyph says little. */
  title: string;
}

/** A frameless button holding a single glyph. */
export function IconButton({ title, className = "icon-button", children, ...rest }: IconButtonProps) {
  return (
    <button type="button" className={className} title={title} aria-label={title} {...rest}>
      {children}
    </button>
  );
}
