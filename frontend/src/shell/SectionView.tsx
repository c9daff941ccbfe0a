import type { SectionKey } from "../model/sections";
import type { SectionProps } from "../shared/section-props";
import { sectionEntry } from "./sections";

// The current section's view, built anew on each visit (keyed by section) and
// discarded when another is shown, so views keep no state across sections.
export function SectionView({ section, ...props }: SectionProps & { section: SectionKey }) {
  const { view: View, place } = sectionEntry(section);
  const view = <View key={section} {...props} />;
  return place === "footer" ? <div className="page">{view}</div> : view;
}
