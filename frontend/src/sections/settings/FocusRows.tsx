import { useState } from "react";
import type { FocusSettings } from "../../bridge/records";
import { focusRows, type FocusSwitch } from "./rules";

interface FocusRowsProps {
  /** The draft's settings, completed with their defaults. */
  focus: FocusSettings;
  onSwitch: (which: FocusSwitch, on: boolean) => void;
}

/** One check box per focus aid, each with an "i" panel for its "Always" partner; one panel open at a time. */
export function FocusRows({ focus, onSwitch }: FocusRowsProps) {
  const [openInfo, setOpenInfo] = useState<FocusSwitch | null>(null);
  return (
    <div className="settings-focus-rows">
      {focusRows.map(({ base, always, label }) => (
        <div key={base} className="settings-focus-row">
          <div className="settings-focus-line">
            <label className="settings-check">
              <input type="checkbox" checked={focus[base]} onChange={(event) => onSwitch(base, event.target.checked)} />
              {label}
            </label>
            <button
              type="button"
              className="settings-info-button"
              title="When should this apply?"
              aria-expanded={openInfo === base}
              onClick={() => setOpenInfo((shown) => (shown === base ? null : base))}
            >
              i
            </button>
          </div>
          {openInfo === base && (
            <div className="settings-info-panel">
              <label className="settings-check">
                <input
                  type="checkbox"
                  checked={focus[always]}
                  onChange={(event) => onSwitch(always, event.target.checked)}
                />
                Apply this all the time, even when not in focus mode
              </label>
            </div>
          )}
        </div>
      ))}
    </div>
  );
}
