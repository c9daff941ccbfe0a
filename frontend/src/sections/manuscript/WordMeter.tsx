import { meterFraction } from "./rules";
import { IconButton } from "../../shared/IconButton";

interface WordMeterProps {
  label: string;
  value: number;
  goal: number;
  onReset?: () => void;
}

export function WordMeter({ label, value, goal, onReset }: WordMeterProps) {
  const fraction = meterFraction(value, goal);
  return (
    <div className="word-meter">
      <div className="word-meter-body">
        <div className="word-meter-line">
          <span>{label}</span>
          <span className="word-meter-figures">
            {value.toLocaleString()} / {goal.toLocaleString()}
          </span>
        </div>
        <div className="word-meter-track">
          <div
            className={`word-meter-fill${value >= goal ? " done" : ""}`}
            style={{ width: `${fraction * 100}%` }}
          />
        </div>
      </div>
      {onReset && (
        <IconButton
          className="icon-button word-meter-reset"
          title="Reset session count"
          onClick={onReset}
        >
          ↺
        </IconButton>
      )}
    </div>
  );
}
