export type SectionKey =
  | "manuscript"
  | "outline"
  | "characters"
  | "worldbuilding"
  | "noteboard"
  | "trash"
  | "settings";

export interface SectionEntry {
  key: SectionKey;
  label: string;
}

export const navigationSections: readonly SectionEntry[] = [
  { key: "manuscript", label: "Manuscript" },
  { key: "outline", label: "Outline" },
  { key: "characters", label: "Characters" },
  { key: "worldbuilding", label: "World Building" },
  { key: "noteboard", label: "Note Board" },
];

export const footerSections: readonly SectionEntry[] = [
  { key: "trash", label: "Trash" },
  { key: "settings", label: "Project Settings" },
];

export function sectionLabel(key: SectionKey): string {
  return [...navigationSections, ...footerSections].find((entry) => entry.key === key)?.label ?? key;
}

/** Views jump to one another with a section and an optional focus target. */
export type Navigate = (section: SectionKey, focusTarget?: string) => void;
