import { useState } from "react";
import { DEFAULT_TEXT_SCALE, TEXT_SCALE_STEPS, readTextScale, setTextScale, stepTextScale } from "../../shared/text-size";
import { percentText } from "./rules";

const SMALLEST = Math.min(...TEXT_SCALE_STEPS);
const LARGEST = Math.max(...TEXT_SCALE_STEPS);

/** The application-wide text size: applied and stored at once, not part of the project. */
export function TextSizeRow() {
  const [scale, setScale] = useState(readTextScale);
  const choose = (next: number) => {
    setTextScale(next);
    setScale(next);
  };
  return (
    <div className="settings-field">
      <span className="settings-label" id="text-size-label">
        Text size (whole app)
      </span>
      <div className="settings-text-size" role="group" aria-labelledby="text-size-label">
        <button
          type="button"
          aria-label="Smaller text"
          disabled={scale <= SMALLEST}
          onClick={() => choose(stepTextScale(scale, -1))}
        >
          A−
        </button>
        <button
          type="button"
          className="link-button settings-percent"
          title="Reset to the default size"
          onClick={() => choose(DEFAULT_TEXT_SCALE)}
        >
          {percentText(scale)}
        </button>
        <button
          type="button"
          aria-label="Larger text"
          disabled={scale >= LARGEST}
          onClick={() => choose(stepTextScale(scale, 1))}
        >
          A+
        </button>
      </div>
    </div>
  );
}
