import { IconButton } from "./IconButton";

/** The head of a list column: its name, and the button that hides the column. */
export function DocColumnHeader({ title, onHide }: { title: string; onHide: () => void }) {
  return (
    <header className="doc-column-header">
      <span>{title}</span>
      <IconButton title={`Hide ${title.toLowerCase()}`} onClick={onHide}>
        «
      </IconButton>
    </header>
  );
}
