// The smoke test's probe, injected into the page with OAKSCRIBE_PAGE_PROBE.
// Calls through the same channel as the interface, with ids of its own, and
// passes every other settlement, and the flush before quitting, on to the
// interface's bridge client, which may install itself before or after this.
// CreateProject waits on its folder dialog meanwhile: the quick calls must
// settle while it does ("bridge" line); once the dialog is answered, a
// chapter is written, read back and listed in the new project ("project"
// line).
(() => {
  const pending = new Map();
  let client = null;
  const front = {
    settle(id, ok, payload) {
      const done = pending.get(id);
      if (done) { pending.delete(id); done({ ok, payload }); }
      else if (client && typeof client.settle === "function") client.settle(id, ok, payload);
    },
    flushPending() {
      return client && typeof client.flushPending === "function" ? client.flushPending() : undefined;
    },
  };
  Object.defineProperty(window, "__oakscribe", {
    configurable: true, get: () => front, set: (value) => { client = value; },
  });
  let next = 1e9;
  const call = (op, args) => new Promise((done) => {
    const id = next++;
    pending.set(id, done);
    const message = op === undefined ? { id } : { id, op, args };
    window.webkit.messageHandlers.oakscribe.postMessage(JSON.stringify(message));
  }).then((outcome) => ({ op: op ?? null, ...outcome }));
  const report = (what, value) =>
    window.webkit.messageHandlers.oakscribeDiagnostics.postMessage(what + " " + JSON.stringify(value));
  window.addEventListener("load", async () => {
    let creating = true;
    const created = call("CreateProject", ["Smoke Book"]).finally(() => { creating = false; });
    const results = await Promise.all([
      call("SupportURL", []),
      call("TipProducts", []),
      call("Tip", [""]),
      call("Tip", "not a list"),
      call("NoSuchOperation", []),
      call(undefined),
      call("shell.setClipboard", ["oakscribe bridge check"]),
    ]);
    report("bridge", { results, createStillWaiting: creating });
    const project = await created;
    if (!project.ok || !project.payload) { report("project", { project }); return; }
    const path = project.payload.path;
    const text = "# A \u201cquoted\u201d chapter\n\nBack\\slash </script> tab\t, \u{1F30A} and \u2028 end.\n";
    const written = await call("WriteChapter", [path, "chapter-01.md", text]);
    const read = await call("ReadChapter", [path, "chapter-01.md"]);
    const listed = await call("ListChapters", [path]);
    report("project", { project, text, written, read, listed });
  });
})();
