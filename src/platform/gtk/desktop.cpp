/*
 * Starts GTK, shows the main window and fills it with the web view that carries the interface.
 * runDesktop builds a Desktop on its stack and runs the GTK main loop until the window is
 * destroyed. The window's first draw queues showInterface, which creates the view, the backend and
 * the bridge, and then loads the page. The callbacks hold the Desktop's plain address, so it must
 * stay in place while the loop runs. The backend is shared with call threads and may outlive the
 * window.
 */
#include "platform/gtk/desktop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "app/operation_table.h"
#include "app/support.h"
#include "platform/gtk/bridge.h"
#include "platform/gtk/diagnostics.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/interface_scheme.h"
#include "platform/gtk/menus.h"
#include "platform/gtk/orderly_quit.h"
#include "platform/gtk/spelling.h"
#include "platform/languages.h"
#include "platform/render_policy.h"
#include "store/open_book.h"

namespace oak::gtk {

namespace {

// How long quitting waits for the page's writes and the calls in flight.
constexpr guint kQuitLimitSeconds = 10;

constexpr const char* kApplicationId = "com.oakscribe.Oakscribe";

// What the call threads share; it lives until the last of them ends.
struct Backend {
  Backend(std::shared_ptr<App> a, GtkWindow* window)
      : app(std::move(a)), shell(window), table(app->services()) {}
  // The order matters: the table is built from the app's services, so app comes first, and
  // destruction in reverse removes the table and shell before this hold on the app is released.
  std::shared_ptr<App> app;
  GtkShell shell;
  OperationTable table;
};

// NULL-terminated, for WebKit; the strings live as long as the process.
std::vector<const gchar*> languageNames() {
  // Static, because the returned pointers refer into these strings and would dangle if the list
  // ended with the function.
  static const std::vector<std::string> languages = userLanguages();
  std::vector<const gchar*> names;
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  return names;
}

// Returns a reference the caller must release. The page's stored data and its cache go to separate
// "oakscribe" folders under the user's data and cache directories.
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

  std::vector<const gchar*> languages = languageNames();
  // A size of 1 means just the terminating null, so no language is known and WebKit keeps its own
  // choice.
  if (languages.size() > 1) webkit_web_context_set_preferred_languages(context, languages.data());
  return context;
}

// OAKSCRIBE_HARDWARE_ACCELERATION=never|always|default overrides the choice.
void applyRenderPolicy(WebKitSettings* settings) {
  const char* setting = g_getenv("OAKSCRIBE_HARDWARE_ACCELERATION");
  // An unset variable is passed on as an empty text, leaving the policy to depend on whether a
  // hardware renderer was found.
  switch (chooseRenderPolicy(setting ? setting : "", hardwareRendererPresent())) {
    case RenderPolicy::Never:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      break;
    case RenderPolicy::Always:
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      break;
    // Nothing is set, so WebKit's own policy stays in force.
    case RenderPolicy::EngineDefault:
      break;
  }
}

WebKitWebView* makeWebView(WebKitWebContext* context, const WindowOptions& options) {
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "enable-page-cache", FALSE, nullptr);
  applyRenderPolicy(settings);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  // The view holds its own reference to the settings, so the one from their creation is given
  // back.
  g_object_unref(settings);
  GdkRGBA background{options.red, options.green, options.blue, options.alpha};
  // The same colour as the window's, so there is no flash of white before the page paints.
  webkit_web_view_set_background_color(view, &background);
  return view;
}

void paintBackground(GtkWidget* window, const WindowOptions& options) {
  GdkRGBA background{options.red, options.green, options.blue, options.alpha};
  // GTK takes the colour as CSS text: channels of 17, 17 and 19 over 255 with full alpha give
  // "rgb(17,17,19)".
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
  // Destroying the window ends gtk_main and so lets runDesktop return.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

// The book named on the command line, for the page's first question.
std::function<CallOutcome()> openBook(std::shared_ptr<App> app, std::string folder) {
  // Nothing is opened yet: the returned function does the work when the bridge calls it on a call
  // thread. It owns the app pointer and folder name, so it does not depend on the Desktop.
  return [app = std::move(app), folder = std::move(folder)]() -> CallOutcome {
    auto project = openBookFromCommandLine(app->services(), folder);
    if (!project) return {CallStatus::failed, nullptr, project.error().message};
    return {CallStatus::ok, Json(*project), {}};
  };
}

// The window shows first, with its menus and background; the web view, whose
// set-up takes longer than the rest of the start, follows once it has drawn.
class Desktop {
 public:
  Desktop(std::shared_ptr<App> app, const WindowOptions& options, std::string book)
      : app_(std::move(app)), options_(options), book_(std::move(book)) {}

  void show() {
    GtkWidget* window = makeWindow(options_);
    menus_.window = GTK_WINDOW(window);
    // Created with the window, before there is a page; showInterface attaches the view and bridge
    // once they exist.
    quit_ = std::make_unique<OrderlyQuit>(menus_.window, kQuitLimitSeconds);
    column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column_), buildMenuBar(&menus_, options_.title), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column_);
    routeKeysToPageFirst(menus_.window);
    watchWindow(menus_.window);
    // Connected after the default handler, so by the time onFirstDraw runs the window's own
    // content has been drawn.
    g_signal_connect_after(window, "draw", G_CALLBACK(onFirstDraw), this);
    gtk_widget_show_all(window);
  }

 private:
  static gboolean onFirstDraw(GtkWidget* window, cairo_t*, gpointer self) {
    // Later draws must not queue showInterface again, which would add a second view and bridge.
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(onFirstDraw), self);
    // Idle priority lets pending events and drawing go first, so the slow web view set-up does not
    // hold back the window's first picture.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer desktop) {
          static_cast<Desktop*>(desktop)->showInterface();
          return G_SOURCE_REMOVE;
        },
        self, nullptr);
    // FALSE lets the draw signal carry on to other handlers.
    return FALSE;
  }

  void showInterface() {
    WebKitWebContext* context = makeWebContext();
    WebKitWebView* view = makeWebView(context, options_);
    // The view keeps the context alive from here on.
    g_object_unref(context);
    gtk_box_pack_start(GTK_BOX(column_), GTK_WIDGET(view), TRUE, TRUE, 0);
    menus_.view = view;

    auto backend = std::make_shared<Backend>(app_, menus_.window);
    app_->services().startShell(&backend->shell);
    // The pointer aims at the table but shares ownership of the whole Backend, so a call thread
    // holding it keeps the app and shell alive as well.
    bridge_ = std::make_unique<Bridge>(
        view, std::shared_ptr<const OperationTable>(backend, &backend->table));
    quit_->attach(view, bridge_.get());
    // Offered before the page loads, so its first question finds the book. Without one on the
    // command line the bridge answers null.
    if (!book_.empty()) bridge_->offerLaunchProject(openBook(app_, book_));
    keepOnInterface(view,
                    [app = app_](const std::string& url) { (void)openURL(app->services(), url); });
    watchPage(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);

    // Loaded last, once the bridge, the navigation guard and the page watch are connected, so the
    // page's earliest messages and navigations are covered.
    webkit_web_view_load_uri(view, kInterfaceStart);
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }

  // Loading the spelling dictionaries waits until the start screen is up.
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // The signal also reports earlier stages of a load. The handler then removes itself, so a
    // reload does not load the dictionaries again.
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onLoadChanged), nullptr);
    enableSpellChecking(webkit_web_view_get_context(view));
    reportSpelling(webkit_web_view_get_context(view));
  }

  std::shared_ptr<App> app_;
  WindowOptions options_;
  std::string book_;
  MenuTarget menus_;
  GtkWidget* column_ = nullptr;
  std::unique_ptr<Bridge> bridge_;
  // Declared after bridge_ and therefore destroyed before it, so the plain bridge pointer given to
  // attach stays valid for as long as quit_ exists.
  std::unique_ptr<OrderlyQuit> quit_;
};

}  // namespace

Status runDesktop(std::shared_ptr<App> app, const WindowOptions& options, const std::string& book) {
  // The launcher's entry, the icon and the window's class share one name.
  g_set_prgname(kApplicationId);
  g_set_application_name(options.title.c_str());
  // Unlike gtk_init, this check returns when no display can be opened, so the caller can report
  // the failure.
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  // Set once GTK has made its own, capitalised one.
  gdk_set_program_class(kApplicationId);
  // The interface is dark; so are the menus.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  gtk_window_set_default_icon_name(kApplicationId);
  Desktop desktop(std::move(app), options, book);
  desktop.show();
  gtk_main();
  return {};
}

}  // namespace oak::gtk
