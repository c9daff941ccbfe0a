import "./theme.css";
import { createRoot } from "react-dom/client";
import { flushBeforeQuit } from "./bridge";
import { InterfaceShell } from "./shell/InterfaceShell";
import { flushPendingSaves } from "./shared/autosave";
import { applyTextScale, readTextScale } from "./shared/text-size";

// The writer's text size is set before the first frame is drawn.
applyTextScale(readTextScale());

flushBeforeQuit(flushPendingSaves);

const root = document.getElementById("root");
if (root) createRoot(root).render(<InterfaceShell />);
