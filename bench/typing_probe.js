// The typing benchmark's probe: desktop_typing.sh calls this function with
// its setting and injects it into the page with OAKSCRIBE_PAGE_PROBE.
// Key to frame in whatever field has the keyboard: for each key, the time
// from its event to the first task after the next frame; after 1.5 s without
// keys, one "typing" line with the median, the 95th percentile (of all but
// the first five keys), when the last key's frame was done and when the page
// took the last key (milliseconds since the epoch). F8 puts the caret in the middle of the prose editor's
// body, F9 at its end; F7 opens the manuscript's last document and prints an
// "open" line with the time until its text is on screen; F6, with the setting
// floor:<book folder>, prints a "floor" line (see showFloor). With the setting
// bare:N the page is replaced by a bare text field holding N words, styled
// like the body, as a yardstick.
((setting) => {
  const post = (value, what = "typing") =>
    window.webkit.messageHandlers.oakscribeDiagnostics.postMessage(what + " " + JSON.stringify(value));
  const afterFrame = (then) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => then(performance.now());
    channel.port2.postMessage(null);
  });
  // Opens the last document of the manuscript's list, as a click does, and
  // reports the time until its text is on screen.
  const openLast = () => {
    const rows = document.querySelectorAll(".doc-row-main");
    const row = rows[rows.length - 1];
    if (!row) return;
    const start = performance.now();
    row.click();
    const shown = () => {
      const title = document.querySelector(".editor-title");
      const body = field();
      if (title && title.value === row.title && body && body.firstChild) afterFrame((now) => post({ ms: now - start }, "open"));
      else requestAnimationFrame(shown);
    };
    shown();
  };
  // The floor under opening a chapter ("floor:<book folder>", F6): the last
  // chapter read through the same bridge, its title line dropped, and its
  // first screenful shown in a bare element styled like the body, timed
  // from the call to the frame that shows it.
  const floorBook = /^floor:(.+)$/.exec(setting);
  const readThroughBridge = (filename) => new Promise((resolve, reject) => {
    const hooks = window.__oakscribe;
    const settle = hooks.settle;
    const id = 2 ** 30;
    hooks.settle = (got, ok, payload) => {
      if (got !== id) return settle(got, ok, payload);
      hooks.settle = settle;
      if (ok) resolve(payload);
      else reject(new Error(String(payload)));
    };
    window.webkit.messageHandlers.oakscribe.postMessage(JSON.stringify({ id, op: "ReadChapter", args: [floorBook[1], filename] }));
  });
  const showFloor = async () => {
    const start = performance.now();
    const text = await readThroughBridge("chapter-02.md");
    const lines = text.slice(text.indexOf("\n\n") + 2).split("\n");
    const screen = document.createElement("div");
    screen.style.cssText = "position:fixed;inset:0;z-index:1000;box-sizing:border-box;padding:20px 40px 32px;" +
      "font:17px/1.8 Georgia,serif;white-space:pre-wrap;background:#111113;color:#d8d5ce;overflow:hidden";
    let shown = 0;
    for (const line of lines) {
      if (shown > 4000) break;
      const element = document.createElement("div");
      element.append(line === "" ? document.createElement("br") : line);
      screen.append(element);
      shown += line.length + 1;
    }
    document.body.append(screen);
    afterFrame((now) => {
      post({ ms: now - start }, "floor");
      screen.remove();
    });
  };
  let times = [];
  let lastFrame = 0;
  let lastKey = 0;
  let quiet = 0;
  const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const report = () => {
    // The first keys also bring the caret's place into view: not timed.
    const sorted = times.slice(times.length > 20 ? 5 : 0).sort((a, b) => a - b);
    post({ keys: times.length, median: at(sorted, 0.5), p95: at(sorted, 0.95), max: at(sorted, 1), lastFrame, lastKey });
    times = [];
  };
  const field = () => document.querySelector(".editor-body");
  const placeCaret = (where) => {
    const body = field();
    if (!body) return;
    body.focus();
    if (body instanceof HTMLTextAreaElement) {
      const p = where === "end" ? body.value.length : body.value.length >> 1;
      body.setSelectionRange(p, p);
      return;
    }
    const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    const texts = [];
    let total = 0;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node), (total += node.length);
    let want = where === "end" ? total : total >> 1;
    const range = document.createRange();
    range.selectNodeContents(body);
    range.collapse(where !== "end");
    for (const node of texts) {
      if (want <= node.length) { range.setStart(node, want); range.collapse(true); break; }
      want -= node.length;
    }
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  };
  addEventListener("keydown", (event) => {
    if (event.key === "F6" && floorBook) {
      event.preventDefault();
      showFloor();
      return;
    }
    if (event.key === "F7") {
      event.preventDefault();
      openLast();
      return;
    }
    if (event.key === "F8" || event.key === "F9") {
      event.preventDefault();
      placeCaret(event.key === "F8" ? "middle" : "end");
      return;
    }
    // Timed from the page taking the key: the event's own time stamp comes
    // from the X server's clock, which the page's clock does not match.
    const start = performance.now();
    lastKey = performance.timeOrigin + start;
    afterFrame((now) => {
      times.push(now - start);
      lastFrame = performance.timeOrigin + now;
      clearTimeout(quiet);
      quiet = setTimeout(report, 1500);
    });
  }, true);
  // The yardsticks, alone on the page: the engine's own text field
  // ("bare:N") and an editable element holding its lines as the body field
  // does, one element per line in blocks of 64 lines ("editable:N"), with N
  // words of the same prose as the benchmark's chapters: sentences of 8 to 20
  // words, paragraphs of six sentences, a blank line between paragraphs.
  const prose = (words) => {
    const v = ("the quiet house stood at edge of a long field where wind moved through grass and light fell slow " +
      "she said nothing for while then turned toward door his hands were cold morning came late").split(" ");
    let text = "";
    for (let written = 0, s = 0; written < words; s++) {
      const len = Math.min(8 + (s * 7) % 13, words - written);
      for (let i = 0; i < len; i++) {
        let w = v[(written + i * 11 + s) % v.length];
        if (i === 0) w = w[0].toUpperCase() + w.slice(1);
        text += w + (i < len - 1 ? " " : s % 9 === 4 ? "?" : ".");
      }
      written += len;
      if (written >= words) break;
      text += s % 6 === 5 ? "\n\n" : " ";
    }
    return text;
  };
  const bare = /^(bare|editable):(\d+)$/.exec(setting);
  if (bare) addEventListener("DOMContentLoaded", () => {
    const text = prose(Number(bare[2]));
    const start = performance.now();
    const blocks = bare[1] === "editable";
    const area = document.createElement(blocks ? "div" : "textarea");
    area.className = "editor-body";
    area.spellcheck = true;
    if (blocks) {
      area.contentEditable = "true";
      const lines = text.split("\n").map((line) => {
        const element = document.createElement("div");
        element.append(line === "" ? document.createElement("br") : line);
        return element;
      });
      for (let at = 0; at < lines.length; at += 64) {
        const block = document.createElement("div");
        block.append(...lines.slice(at, at + 64));
        area.append(block);
      }
    } else {
      area.value = text;
    }
    area.style.cssText = "box-sizing:border-box;display:block;margin:40px auto;width:720px;height:640px;" +
      "padding:20px 40px 32px;border:0;outline:0;font:17px/1.8 Georgia,serif;white-space:pre-wrap;" +
      "background:#111113;color:#d8d5ce;overflow-y:scroll";
    document.body.replaceChildren(area);
    // From the text in hand to it on screen: opening a chapter, to the engine.
    afterFrame((now) => post({ ms: now - start }, "open"));
  });
})
