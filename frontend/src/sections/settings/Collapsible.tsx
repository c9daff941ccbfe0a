import { useId, useState, type ReactNode } from "react";

/** A section of the settings page behind a header button; it starts closed. */
export function Collapsible({ title, children }: { title: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const body = useId();
  return (
    <section className="settings-collapsible">
      <button
        type="button"
        className="settings-collapsible-header"
        aria-expanded={open}
        aria-controls={body}
        onClick={() => setOpen((shown) => !shown)}
      >
        <span className="settings-chevron" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
        {title}
      </button>
      {open && (
        <div id={body} className="settings-collapsible-body">
          {children}
        </div>
      )}
    </section>
  );
}
