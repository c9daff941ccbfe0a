import { tagColors, type TagColor } from "../../model/outline";
import { tagPalette } from "./rules";

interface SwatchesProps {
  /** The colour in use, marked. */
  current: TagColor;
  title: (color: TagColor) => string;
  onPick: (color: TagColor) => void;
}

/** The three round colour swatches of tags and arcs. */
export function Swatches({ current, title, onPick }: SwatchesProps) {
  return (
    <>
      {tagColors.map((color) => (
        <button
          key={color}
          type="button"
          className={`swatch${current === color ? " on" : ""}`}
          style={{ background: tagPalette[color].swatch }}
          title={title(color)}
          aria-label={`${title(color)} ${color}`}
          onClick={() => onPick(color)}
        />
      ))}
    </>
  );
}
