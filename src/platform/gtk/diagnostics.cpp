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
  const char* probe = std::getenv("OAKSCRIBE_PAGE_PROBE");
  if (!timing && !probe) return;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
  g_signal_connect(content, "script-message-received::oakscribeDiagnostics",
                   G_CALLBACK(onDiagnostic), nullptr);
  if (timing) addScript(content, kPaintProbe);
  gchar* source = nullptr;
  if (probe && g_file_get_contents(probe, &source, nullptr, nullptr)) addScript(content, source);
  g_free(source);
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
