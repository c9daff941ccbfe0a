// The one table of the workspace's sections. To add a section: one folder
// under sections/ with its view (a component taking SectionProps, loading
// through shared/load and saving through shared/autosave or
// shared/board-file, its file formats in model/), and one entry here. Its
// key goes into model/sections with the form of its focus target. The
// sidebar, the section view and the window's keys all read this table.

import type { ComponentType } from "react";
import type { SectionKey } from "../model/sections";
import { CharactersView } from "../sections/characters/CharactersView";
import { ManuscriptView } from "../sections/manuscript/ManuscriptView";
import { NoteBoardView } from "../sections/noteboard/NoteBoardView";
import { OutlineSection } from "../sections/outline/OutlineBoard";
import { SettingsView } from "../sections/settings/SettingsView";
import { TrashView } from "../sections/trash/TrashView";
import { WorldBuildingView } from "../sections/worldbuilding/WorldBuildingView";
import type { SectionProps } from "../shared/section-props";
import type { Shortcut } from "./shortcuts";

export interface SectionEntry {
  key: SectionKey;
  label: string;
  /** Navigation sections are listed in the sidebar in table order; footer ones sit below, in a page. */
  place: "navigation" | "footer";
  view: ComponentType<SectionProps>;
  /** Window-wide keys the section adds while it is shown. */
  keys: readonly Shortcut[];
}

export const sections: readonly SectionEntry[] = [
  {
    key: "manuscript",
    label: "Manuscript",
    place: "navigation",
    view: ManuscriptView,
    keys: [{ key: "Escape", action: "end-focus-mode" }],
  },
  {
    key: "outline",
    label: "Outline",
    place: "navigation",
    view: OutlineSection,
    keys: [],
  },
  {
    key: "characters",
    label: "Characters",
    place: "navigation",
    view: CharactersView,
    keys: [],
  },
  {
    key: "worldbuilding",
    label: "World Building",
    place: "navigation",
    view: WorldBuildingView,
    keys: [],
  },
  {
    key: "noteboard",
    label: "Note Board",
    place: "navigation",
    view: NoteBoardView,
    keys: [],
  },
  {
    key: "trash",
    label: "Trash",
    place: "footer",
    view: TrashView,
    keys: [],
  },
  {
    key: "settings",
    label: "Project Settings",
    place: "footer",
    view: SettingsView,
    keys: [],
  },
];

export function sectionEntry(key: SectionKey): SectionEntry {
  const entry = sections.find((section) => section.key === key);
  if (!entry) throw new Error(`no section ${key}`);
  return entry;
}
