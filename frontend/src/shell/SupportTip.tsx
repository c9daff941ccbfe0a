import { useState } from "react";
import { api } from "../bridge";
import type { TipProduct } from "../bridge/records";
import { errorMessage } from "../shared/errors";
import { useLoad, useWhileShown } from "../shared/load";

// The sidebar's support box: a button to the support page, or, without an
// address, a panel of tip products. Failures here only make the box smaller.
export function SupportTip() {
  // A failure counts as no address and no products.
  const url = useLoad(() => api.SupportURL().catch(() => ""), []).data ?? "";
  const products = useLoad(() => api.TipProducts().catch(() => []), []).data ?? [];
  const [panelOpen, setPanelOpen] = useState(false);
  const [tipping, setTipping] = useState(false);
  const [message, setMessage] = useState("");
  const whileShown = useWhileShown();

  if (url === "" && products.length === 0) return null;

  async function tip(product: TipProduct) {
    setTipping(true);
    setMessage("");
    try {
      const thanked = await whileShown(api.Tip(product.id));
      if (thanked) setMessage("Thank you — that means a lot. ☕");
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
    setTipping(false);
  }

  function press() {
    if (url !== "") void api.OpenURL(url).catch(() => undefined);
    else setPanelOpen((open) => !open);
  }

  return (
    <div className="support-tip">
      <button type="button" className="support-button" onClick={press}>
        ☕ Support Oakscribe
      </button>
      {url === "" && panelOpen && (
        <div className="support-panel">
          <p>It’s free. If it helps your writing, you can leave a tip.</p>
          {products.map((product) => (
            <button key={product.id} type="button" disabled={tipping} onClick={() => void tip(product)}>
              {`${product.title} · ${product.price}`}
            </button>
          ))}
          {message && <p className="support-message">{message}</p>}
        </div>
      )}
    </div>
  );
}
