import { createRoot } from "react-dom/client";
import "./theme.css";

function Placeholder() {
  return (
    <main className="start">
      <h1>Oakscribe</h1>
      <p>Write, outline, and build your story world.</p>
    </main>
  );
}

const root = document.getElementById("root");
if (root) createRoot(root).render(<Placeholder />);
