#include "platform/gtk/desktop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "app/operation_table.h"
#include "platform/gtk/bridge.h"
#include "platform/gtk/diagnostics.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/interface_scheme.h"
#include "platform/gtk/menus.h"

namespace oak::gtk {

namespace {

// What the call threads share; it lives until the last of them ends.
struct Backend {
  Backend(std::shared_ptr<App> a, GtkWindow* window)
      : app(std::move(a)), shell(window), table(*app) {}
  std::shared_ptr<App> app;
  GtkShell shell;
  OperationTable table;
};

// The user's languages as locale names ("en_US", "en"), most wanted first:
// the page's language and the spelling dictionaries follow them.
std::vector<std::string> userLanguages() {
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string language = *name;
    if (language == "C" || language == "POSIX") continue;
    if (language.find_first_of(".@") != std::string::npos) continue;
    languages.push_back(language);
  }
  return languages;
}

WebKitWebContext* makeWebContext() {
  gchar* data = g_build_filename(g_get_user_data_dir(), "oakscribe", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "oakscribe", nullptr);
  WebKitWebsiteDataManager* storage = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
  g_object_unref(storage);
  // One page that never navigates: no back-forward or resource caches to keep.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registerInterfaceScheme(context);

  std::vector<std::string> languages = userLanguages();
  std::vector<const gchar*> names;
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  if (!languages.empty()) {
    webkit_web_context_set_preferred_languages(context, names.data());
    webkit_web_context_set_spell_checking_languages(context, names.data());
  }
  return context;
}

WebKitWebView* makeWebView(WebKitWebContext* context, const WindowOptions& options) {
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "enable-page-cache", FALSE, nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  GdkRGBA background{options.red, options.green, options.blue, options.alpha};
  webkit_web_view_set_background_color(view, &background);
  return view;
}

void paintBackground(GtkWidget* window, const WindowOptions& options) {
  GdkRGBA background{options.red, options.green, options.blue, options.alpha};
  gchar* color = gdk_rgba_to_string(&background);
  gchar* css = g_strdup_printf("window { background-color: %s; }", color);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  g_free(css);
  g_free(color);
}

GtkWidget* makeWindow(const WindowOptions& options) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  GdkGeometry limits{};
  limits.min_width = options.minWidth;
  limits.min_height = options.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  paintBackground(window, options);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

}  // namespace

Status runDesktop(std::shared_ptr<App> app, const WindowOptions& options) {
  g_set_prgname("oakscribe");
  g_set_application_name(options.title.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  // The interface is dark; so are the menus.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  GtkWidget* window = makeWindow(options);
  WebKitWebContext* context = makeWebContext();
  WebKitWebView* view = makeWebView(context, options);
  g_object_unref(context);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), buildMenuBar(GTK_WINDOW(window), view, options.title), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  routeKeysToPageFirst(GTK_WINDOW(window));

  auto backend = std::make_shared<Backend>(app, GTK_WINDOW(window));
  app->startup(&backend->shell);
  Bridge bridge(view, std::shared_ptr<const OperationTable>(backend, &backend->table));
  keepOnInterface(view, [app](const std::string& url) { (void)app->OpenURL(url); });
  attachDiagnostics(GTK_WINDOW(window), view);

  webkit_web_view_load_uri(view, kInterfaceStart);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();
  return {};
}

}  // namespace oak::gtk
