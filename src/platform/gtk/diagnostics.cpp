#include "platform/gtk/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace oak::gtk {

namespace {

constexpr const char* kHandler = "oakscribeDiagnostics";

// Posts "paint" on the frame after the first one that shows text.
constexpr const char* kPaintProbe = R"(
(() => {
  const shown = () => document.body && document.body.innerText.trim() !== "";
  const wait = () => shown()
    ? requestAnimationFrame(() => window.webkit.messageHandlers.oakscribeDiagnostics.postMessage("paint"))
    : requestAnimationFrame(wait);
  requestAnimationFrame(wait);
})();
)";

// Calls through the same channel as the interface, with ids of its own, and
// passes every other settlement, and the flush before quitting, on to the
// interface's bridge client, which may install itself before or after this.
// CreateProject waits on its folder dialog meanwhile: the quick calls must
// settle while it does ("bridge" line); once the dialog is answered, a
// chapter is written, read back and listed in the new project ("project"
// line).
constexpr const char* kBridgeCheck = R"(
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
)";

bool enabled(const char* variable) {
  const char* value = std::getenv(variable);
  return value && std::strcmp(value, "1") == 0;
}

void report(const char* what) {
  std::printf("oakscribe-%s %lld\n", what, static_cast<long long>(g_get_real_time()));
  std::fflush(stdout);
}

gboolean onMapped(GtkWidget* window, GdkEvent*, gpointer);

gboolean onMapped(GtkWidget* window, GdkEvent*, gpointer) {
  report("window-mapped");
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(onMapped), nullptr);
  return FALSE;
}

void onDiagnostic(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  if (std::strcmp(text, "paint") == 0) {
    report("first-paint");
  } else {
    std::printf("oakscribe-%s\n", text);
    std::fflush(stdout);
  }
  g_free(text);
}

void addScript(WebKitUserContentManager* content, const char* source) {
  WebKitUserScript* script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

void watchWindow(GtkWindow* window) {
  if (enabled("OAKSCRIBE_STARTUP_TIMING")) {
    g_signal_connect(window, "map-event", G_CALLBACK(onMapped), nullptr);
  }
}

void watchPage(WebKitWebView* view) {
  bool timing = enabled("OAKSCRIBE_STARTUP_TIMING");
  bool bridgeCheck = enabled("OAKSCRIBE_BRIDGE_SELFCHECK");
  if (!timing && !bridgeCheck) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
  g_signal_connect(content, "script-message-received::oakscribeDiagnostics",
                   G_CALLBACK(onDiagnostic), nullptr);
  if (timing) addScript(content, kPaintProbe);
  if (bridgeCheck) addScript(content, kBridgeCheck);
}

}  // namespace oak::gtk
