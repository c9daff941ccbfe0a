import { useEffect, useRef, useState } from "react";
import { api } from "../bridge";
import type { TipProduct } from "../bridge/records";
import { errorMessage } from "../shared/errors";

// The sidebar's support box: a button to the support page, or, without an
// address, a panel of tip products. Failures here only make the box smaller.
export function SupportTip() {
  const [url, setUrl] = useState("");
  const [products, setProducts] = useState<TipProduct[]>([]);
  const [panelOpen, setPanelOpen] = useState(false);
  const [tipping, setTipping] = useState(false);
  const [message, setMessage] = useState("");
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    api.SupportURL().then(
      (address) => alive.current && setUrl(address ?? ""),
      () => undefined,
    );
    api.TipProducts().then(
      (listed) => alive.current && setProducts(listed ?? []),
      () => undefined,
    );
    return () => {
      alive.current = false;
    };
  }, []);

  if (url === "" && products.length === 0) return null;

  async function tip(product: TipProduct) {
    setTipping(true);
    setMessage("");
    try {
      const thanked = await api.Tip(product.id);
      if (alive.current && thanked) setMessage("Thank you — that means a lot. ☕");
    } catch (failure) {
      if (alive.current) setMessage(errorMessage(failure));
    } finally {
      if (alive.current) setTipping(false);
    }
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
