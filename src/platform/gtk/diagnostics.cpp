#include "platform/gtk/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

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

// Key to frame in whatever field has the keyboard, for the typing benchmark:
// for each key, the time from its event to the first task after the next
// frame; after 1.5 s without keys, one "typing" line with the median, the
// 95th percentile (of all but the first five keys) and when the last key's
// frame was done (milliseconds since the epoch). F8 puts the caret in the
// middle of the prose editor's body, F9 at its end; F7 opens the manuscript's
// last document and prints an "open" line with the time until its text is on
// screen. With OAKSCRIBE_TYPING_TIMING=bare:N the page is replaced by a bare
// text field holding N words, styled like the body, as a yardstick.
constexpr const char* kTypingProbe = R"(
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
  let times = [];
  let lastFrame = 0;
  let quiet = 0;
  const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const report = () => {
    // The first keys also bring the caret's place into view: not timed.
    const sorted = times.slice(times.length > 20 ? 5 : 0).sort((a, b) => a - b);
    post({ keys: times.length, median: at(sorted, 0.5), p95: at(sorted, 0.95), max: at(sorted, 1), lastFrame });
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

void printLine(const char* what, const nlohmann::json& value) {
  std::printf("oakscribe-%s %s\n", what, value.dump().c_str());
  std::fflush(stdout);
}

// Connected after every other handler, so it sees the menu as shown.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
  nlohmann::json items = nlohmann::json::array();
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(at->data);
    // The item's label is only kept by its GtkAction.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* action = webkit_context_menu_item_get_action(item);
    const gchar* label = action ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    items.push_back({{"guess", webkit_context_menu_item_get_stock_action(item) ==
                                   WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS},
                     {"label", label ? label : ""}});
  }
  printLine("context-menu", items);
  return FALSE;
}

}  // namespace

void watchWindow(GtkWindow* window) {
  if (enabled("OAKSCRIBE_STARTUP_TIMING")) {
    g_signal_connect(window, "map-event", G_CALLBACK(onMapped), nullptr);
  }
}

void watchPage(WebKitWebView* view) {
  if (enabled("OAKSCRIBE_SPELLING_REPORT")) {
    g_signal_connect_after(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  }
  bool timing = enabled("OAKSCRIBE_STARTUP_TIMING");
  bool bridgeCheck = enabled("OAKSCRIBE_BRIDGE_SELFCHECK");
  const char* typing = std::getenv("OAKSCRIBE_TYPING_TIMING");
  if (!timing && !bridgeCheck && !typing) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
  g_signal_connect(content, "script-message-received::oakscribeDiagnostics",
                   G_CALLBACK(onDiagnostic), nullptr);
  if (timing) addScript(content, kPaintProbe);
  if (bridgeCheck) addScript(content, kBridgeCheck);
  if (typing) {
    gchar* quoted = g_strescape(typing, nullptr);
    gchar* source = g_strdup_printf("%s(\"%s\");", kTypingProbe, quoted);
    addScript(content, source);
    g_free(source);
    g_free(quoted);
  }
}

void reportSpelling(WebKitWebContext* context) {
  if (!enabled("OAKSCRIBE_SPELLING_REPORT")) return;
  nlohmann::json languages = nlohmann::json::array();
  if (webkit_web_context_get_spell_checking_enabled(context)) {
    for (const gchar* const* at = webkit_web_context_get_spell_checking_languages(context);
         at && *at; ++at) {
      languages.push_back(*at);
    }
  }
  printLine("spelling", languages);
}

}  // namespace oak::gtk
