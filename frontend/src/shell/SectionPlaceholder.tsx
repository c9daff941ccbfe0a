import type { ComponentType } from "react";
import type { SectionProps } from "./section-props";

/** The view of a section still to come: its heading. */
export function placeholder(label: string): ComponentType<SectionProps> {
  function SectionPlaceholder() {
    return (
      <section className="section-placeholder">
        <h1>{label}</h1>
      </section>
    );
  }
  return SectionPlaceholder;
}
