import { useLayoutEffect, useRef } from "react";

interface GrowingFieldProps {
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  /** Lines shown while the text is shorter. */
  minRows?: number;
  spellCheck?: boolean;
  className?: string;
  ariaLabel?: string;
}

/** A multi-line field that grows with its text instead of scrolling. */
export function GrowingField({ value, placeholder, onChange, minRows = 1, spellCheck, className, ariaLabel }: GrowingFieldProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const node = field.current;
    if (!node) return;
    node.style.height = "auto";
    node.style.height = `${node.scrollHeight + node.offsetHeight - node.clientHeight}px`;
  }, [value]);
  return (
    <textarea
      ref={field}
      className={`growing-field${className ? ` ${className}` : ""}`}
      value={value}
      rows={minRows}
      placeholder={placeholder}
      aria-label={ariaLabel ?? placeholder}
      spellCheck={spellCheck}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
