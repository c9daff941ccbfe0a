// A character sheet as a page to read (view mode): each part only when it
// has something to show.

import { characterName, scaleFraction, type CharacterAttribute, type CharacterRecord } from "../../model/character";
import type { OutlineMoment } from "../../model/outline";
import { VirtualItems } from "../../shared/VirtualList";

const attrKey = (attr: CharacterAttribute) => attr.id;
const attrCard = (attr: CharacterAttribute) => <AttributeCard attr={attr} />;

interface SheetPageProps {
  record: CharacterRecord;
  fallbackName: string;
  moments: readonly OutlineMoment[];
  onJump: (nodeId: string) => void;
}

export function SheetPage({ record, fallbackName, moments, onJump }: SheetPageProps) {
  const pronunciation = record.pronunciation.trim();
  const role = record.role.trim();
  const bio = record.bio.trim();
  const blank = role === "" && bio === "" && record.attrs.length === 0 && record.arc.length === 0;
  return (
    <article className="sheet-page">
      <h1>{characterName(record.name, `${fallbackName}.json`)}</h1>
      {pronunciation && <p className="sheet-page-pronunciation">{pronunciation}</p>}
      {role && <p className="sheet-page-role">{role}</p>}
      {bio && <p className="sheet-page-bio">{bio}</p>}
      {record.attrs.length > 0 && (
        <section>
          <h2 className="doc-column-heading sheet-heading">Attributes</h2>
          <VirtualItems items={record.attrs} keyOf={attrKey} renderItem={attrCard} />
        </section>
      )}
      {record.arc.length > 0 && (
        <section>
          <h2 className="doc-column-heading sheet-heading">Emotional Arc</h2>
          <ol className="sheet-page-arc">
            {record.arc.map((beat) => {
              const moment = moments.find((held) => held.id === beat.outlineId && beat.outlineId !== "");
              return (
                <li key={beat.id}>
                  <span>{beat.text.trim() || "—"}</span>
                  {moment && (
                    <button
                      type="button"
                      className="beat-moment"
                      title="Go to this moment in the Outline"
                      onClick={() => onJump(moment.id)}
                    >
                      {moment.label} →
                    </button>
                  )}
                </li>
              );
            })}
          </ol>
        </section>
      )}
      {blank && <p className="dim sheet-page-blank">Nothing filled in yet. Press Edit to build this character.</p>}
    </article>
  );
}

function AttributeCard({ attr }: { attr: CharacterAttribute }) {
  const label = attr.label.trim() || "Untitled";
  if (attr.type === "text") {
    return (
      <div className="sheet-card">
        <div className="attr-label">{label}</div>
        <div className="attr-text">{attr.value.trim() || "—"}</div>
      </div>
    );
  }
  const fraction = scaleFraction(attr) ?? 0;
  return (
    <div className="sheet-card">
      <div className="attr-label">{label}</div>
      <div className="attr-scale-view">
        <div className="attr-track">
          <div className="attr-fill" style={{ width: `${fraction * 100}%` }} />
        </div>
        <span className="attr-number">
          {attr.value.trim() || "—"} / {attr.max}
        </span>
      </div>
    </div>
  );
}
