// One character's sheet, read from its file when opened and saved by itself
// a moment after each change. Build it anew (a React key) for another file:
// the closing sheet writes its pending change to its own file.

import { type Ref, useEffect, useImperativeHandle, useState } from "react";
import { saveStatusText } from "../../shared/autosave";
import { READ_ONLY_MESSAGE, useBoardFile } from "../../shared/board-file";
import {
  characterName,
  isCharacterEmpty,
  parseCharacterFile,
  serializeCharacter,
} from "../../model/character";
import type { OutlineMoment } from "../../model/outline";
import { SheetEditor, type TrashRow } from "./SheetEditor";
import { SheetPage } from "./SheetPage";

export interface SheetHandle {
  /** Before the file goes to the trash (see BoardFile.release). */
  release(): Promise<boolean>;
}

export interface CharacterSheetProps {
  read: () => Promise<string>;
  write: (text: string) => Promise<unknown>;
  /** After each successful save, with the name shown for the record written. */
  onSaved: (name: string) => void;
  /** The file name without ".json". */
  fallbackName: string;
  moments: readonly OutlineMoment[];
  onJump: (nodeId: string) => void;
  onTrashRow: TrashRow;
  handle?: Ref<SheetHandle>;
}

export function CharacterSheet(props: CharacterSheetProps) {
  const { fallbackName } = props;
  const file = useBoardFile({
    read: props.read,
    write: props.write,
    parse: parseCharacterFile,
    serialize: serializeCharacter,
    saved: (record) => props.onSaved(characterName(record.name, `${fallbackName}.json`)),
  });
  const { board: record, release } = file;
  const [mode, setMode] = useState<"view" | "edit" | null>(null);
  useImperativeHandle(props.handle, () => ({ release }), [release]);

  // The mode is chosen once, from the record as read.
  const loaded = record !== undefined;
  useEffect(() => {
    if (record !== undefined) setMode((held) => held ?? (isCharacterEmpty(record) ? "edit" : "view"));
  }, [loaded]);

  if (file.loadError) {
    return (
      <div className="sheet-failed">
        <p className="dim">{file.loadError}</p>
      </div>
    );
  }
  if (record === undefined || mode === null) return <div className="sheet" />;

  const status = saveStatusText(file.save);
  return (
    <div className="sheet">
      <div className="sheet-toolbar">
        {file.readOnly ? (
          <p className="message">{READ_ONLY_MESSAGE}</p>
        ) : (
          <button type="button" onClick={() => setMode(mode === "view" ? "edit" : "view")}>
            {mode === "view" ? "Edit" : "Done"}
          </button>
        )}
      </div>
      <div className="sheet-scroll">
        {mode === "edit" ? (
          <SheetEditor
            record={record}
            edit={file.edit}
            latest={file.latest}
            moments={props.moments}
            onJump={props.onJump}
            onTrashRow={props.onTrashRow}
          />
        ) : (
          <SheetPage record={record} fallbackName={fallbackName} moments={props.moments} onJump={props.onJump} />
        )}
      </div>
      <div className={`sheet-status${file.save.status === "error" ? " message" : ""}`}>{status}</div>
    </div>
  );
}
