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

/**
 * A multi-line field that grows with its text instead of scrolling. A hidden
 * copy of the text beside it sizes both, so the page never measures the field:
 * a board of hundreds of them lays out once, not once per field.
 */
export function GrowingField({ value, placeholder, onChange, minRows = 1, spellCheck, className, ariaLabel }: GrowingFieldProps) {
  return (
    <div className={`growing-field${className ? ` ${className}` : ""}`} data-value={value}>
      <textarea
        value={value}
        rows={minRows}
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        spellCheck={spellCheck}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}
