// A character sheet as a form (edit mode).

import { useState } from "react";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { IconButton } from "../../shared/IconButton";
import { newId } from "../../model/ids";
import {
  attributeTrashText,
  newAttribute,
  newBeat,
  swapWithNeighbour,
  type ArcBeat,
  type AttributeType,
  type CharacterAttribute,
  type CharacterRecord,
} from "../../model/character";
import type { OutlineMoment } from "../../model/outline";
import { GrowingField } from "../../shared/GrowingField";
import { PronunciationField } from "../../shared/PronunciationField";

/** Sends a removed attribute or beat to the trash, from where it goes back into its sheet. */
export type TrashRow = (kind: "char-attr" | "char-arc", rawTitle: string, index: number, item: unknown) => void;

interface SheetEditorProps {
  record: CharacterRecord;
  edit: (change: (record: CharacterRecord) => CharacterRecord) => void;
  latest: () => CharacterRecord | undefined;
  moments: readonly OutlineMoment[];
  onJump: (nodeId: string) => void;
  onTrashRow: TrashRow;
}

type Text = "name" | "pronunciation" | "role" | "bio";

function replaceById<T extends { id: string }>(list: readonly T[], id: string, change: (item: T) => T): T[] {
  return list.map((item) => (item.id === id ? change(item) : item));
}

export function SheetEditor({ record, edit, latest, moments, onJump, onTrashRow }: SheetEditorProps) {
  const setText = (key: Text, value: string) => edit((held) => ({ ...held, [key]: value }));
  const editAttr = (id: string, change: Partial<CharacterAttribute>) =>
    edit((held) => ({ ...held, attrs: replaceById(held.attrs, id, (attr) => ({ ...attr, ...change })) }));
  const editBeat = (id: string, change: Partial<ArcBeat>) =>
    edit((held) => ({ ...held, arc: replaceById(held.arc, id, (beat) => ({ ...beat, ...change })) }));

  // Trashed first, with the row's place as it stands now; removed either way.
  function removeAttr(id: string) {
    const attrs = latest()?.attrs ?? [];
    const index = attrs.findIndex((attr) => attr.id === id);
    const attr = attrs[index];
    if (!attr) return;
    onTrashRow("char-attr", attributeTrashText(attr), index, attr);
    edit((held) => ({ ...held, attrs: held.attrs.filter((held) => held.id !== id) }));
  }

  function removeBeat(id: string) {
    const arc = latest()?.arc ?? [];
    const index = arc.findIndex((beat) => beat.id === id);
    const beat = arc[index];
    if (!beat) return;
    onTrashRow("char-arc", beat.text, index, beat);
    edit((held) => ({ ...held, arc: held.arc.filter((held) => held.id !== id) }));
  }

  function moveBeat(id: string, step: -1 | 1) {
    edit((held) => {
      const index = held.arc.findIndex((beat) => beat.id === id);
      return { ...held, arc: swapWithNeighbour(held.arc, index, step) };
    });
  }

  return (
    <div className="sheet-form">
      <input
        type="text"
        className="sheet-name-field"
        value={record.name}
        placeholder="Character name"
        aria-label="Character name"
        spellCheck
        onChange={(event) => setText("name", event.target.value)}
        onKeyDown={blurOnEnter}
      />
      <PronunciationField
        value={record.pronunciation}
        placeholder="e.g. KAY-lee · /ˈkeɪli/"
        onChange={(value) => setText("pronunciation", value)}
      />

      <label className="sheet-field">
        <span className="sheet-label">Role</span>
        <input
          type="text"
          value={record.role}
          placeholder="e.g. Protagonist, Antagonist, Mentor"
          spellCheck
          onChange={(event) => setText("role", event.target.value)}
          onKeyDown={blurOnEnter}
        />
      </label>
      <label className="sheet-field">
        <span className="sheet-label">Bio</span>
        <GrowingField
          value={record.bio}
          placeholder="A short summary of who they are."
          minRows={3}
          spellCheck
          onChange={(value) => setText("bio", value)}
        />
      </label>

      <h2 className="doc-column-heading sheet-heading">Attributes</h2>
      {record.attrs.map((attr) => (
        <AttributeForm
          key={attr.id}
          attr={attr}
          onChange={(change) => editAttr(attr.id, change)}
          onRemove={() => removeAttr(attr.id)}
        />
      ))}
      <AddRow label="+ Add Attribute" onAdd={() => edit((held) => ({ ...held, attrs: [...held.attrs, newAttribute(newId())] }))} />

      <h2 className="doc-column-heading sheet-heading">Emotional Arc</h2>
      <p className="sheet-hint">A few words per beat. Optionally connect a beat to a moment in your outline.</p>
      {record.arc.map((beat, index) => (
        <BeatForm
          key={beat.id}
          beat={beat}
          first={index === 0}
          last={index === record.arc.length - 1}
          moments={moments}
          onChange={(change) => editBeat(beat.id, change)}
          onMove={(step) => moveBeat(beat.id, step)}
          onRemove={() => removeBeat(beat.id)}
          onJump={onJump}
        />
      ))}
      <AddRow label="+ Add Beat" onAdd={() => edit((held) => ({ ...held, arc: [...held.arc, newBeat(newId())] }))} />
    </div>
  );
}

function AddRow({ label, onAdd }: { label: string; onAdd: () => void }) {
  return (
    <button type="button" className="sheet-add" onClick={onAdd}>
      {label}
    </button>
  );
}

/** A number typed into a field; null while it does not read as one (the field is being cleared). */
function typedNumber(text: string): number | null {
  const number = Number(text);
  return text.trim() === "" || !Number.isFinite(number) ? null : number;
}

function AttributeForm(props: {
  attr: CharacterAttribute;
  onChange: (change: Partial<CharacterAttribute>) => void;
  onRemove: () => void;
}) {
  const { attr, onChange } = props;
  const bound = (key: "min" | "max") => (text: string) => {
    const number = typedNumber(text);
    if (number !== null) onChange({ [key]: number });
  };
  return (
    <div className="sheet-card attr-form">
      <div className="sheet-row">
        <input
          type="text"
          className="attr-label-field"
          value={attr.label}
          placeholder="Attribute name"
          aria-label="Attribute name"
          spellCheck
          onChange={(event) => onChange({ label: event.target.value })}
          onKeyDown={blurOnEnter}
        />
        <select
          value={attr.type}
          aria-label="Attribute type"
          onChange={(event) => onChange({ type: event.target.value === "scale" ? "scale" : ("text" satisfies AttributeType) })}
        >
          <option value="text">Text</option>
          <option value="scale">Scale</option>
        </select>
        <IconButton title="Remove attribute" onClick={props.onRemove}>
          ✕
        </IconButton>
      </div>
      {attr.type === "text" ? (
        <GrowingField
          value={attr.value}
          placeholder="Description…"
          minRows={2}
          spellCheck
          onChange={(value) => onChange({ value })}
        />
      ) : (
        <div className="sheet-row attr-scale">
          <input
            type="number"
            className="attr-value-field"
            value={attr.value}
            placeholder="—"
            aria-label="Value"
            min={attr.min}
            max={attr.max}
            onChange={(event) => onChange({ value: event.target.value })}
            onKeyDown={blurOnEnter}
          />
          <NumberField label="min" value={attr.min} onChange={bound("min")} />
          <NumberField label="max" value={attr.max} onChange={bound("max")} />
        </div>
      )}
    </div>
  );
}

// Holds what is typed while it is not a number yet, so the field can be
// cleared and retyped; the record takes each number as it appears.
function NumberField({ label, value, onChange }: { label: string; value: number; onChange: (text: string) => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <label className="attr-bound">
      <span>{label}</span>
      <input
        type="number"
        value={typed ?? String(value)}
        onChange={(event) => {
          setTyped(event.target.value);
          onChange(event.target.value);
        }}
        onBlur={() => setTyped(null)}
        onKeyDown={blurOnEnter}
      />
    </label>
  );
}

function BeatForm(props: {
  beat: ArcBeat;
  first: boolean;
  last: boolean;
  moments: readonly OutlineMoment[];
  onChange: (change: Partial<ArcBeat>) => void;
  onMove: (step: -1 | 1) => void;
  onRemove: () => void;
  onJump: (nodeId: string) => void;
}) {
  const { beat, moments } = props;
  const linked = beat.outlineId !== "" && moments.some((moment) => moment.id === beat.outlineId);
  return (
    <div className="sheet-row beat-form">
      <IconButton title="Move up" disabled={props.first} onClick={() => props.onMove(-1)}>
        ↑
      </IconButton>
      <IconButton title="Move down" disabled={props.last} onClick={() => props.onMove(1)}>
        ↓
      </IconButton>
      <input
        type="text"
        className="beat-text-field"
        value={beat.text}
        placeholder="e.g. hopeful"
        aria-label="Beat"
        spellCheck
        onChange={(event) => props.onChange({ text: event.target.value })}
        onKeyDown={blurOnEnter}
      />
      <select
        className="beat-link"
        value={beat.outlineId}
        aria-label="Outline moment"
        onChange={(event) => props.onChange({ outlineId: event.target.value })}
      >
        <option value="">(link a moment)</option>
        {moments.map((moment) => (
          <option key={moment.id} value={moment.id}>
            {moment.label}
          </option>
        ))}
        {beat.outlineId !== "" && !linked && <option value={beat.outlineId}>(missing moment)</option>}
      </select>
      {linked && (
        <IconButton title="Go to this moment in the Outline" onClick={() => props.onJump(beat.outlineId)}>
          →
        </IconButton>
      )}
      <IconButton title="Remove beat" onClick={props.onRemove}>
        ✕
      </IconButton>
    </div>
  );
}
