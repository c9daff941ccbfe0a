/* The yardstick for the desktop start-up benchmark: a GTK window holding
 * only a web view that shows a static page from a custom scheme, with one
 * script message. It reports in the same format as the desktop program.
 *
 *   BARE_POLICY=default|never|always|ondemand  hardware acceleration policy
 *   BARE_PAGE=start|scroll  a short page, or a long one the page scrolls
 *                           through, reporting the time it took */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Opens a GTK window around one web view, loads a built-in page through the bare scheme and prints
   when the window was mapped and when the page first had text to show. main picks the page and
   serve answers the request with it. An injected script watches the page and posts a message that
   on_message turns into a printed line; the scroll page sends its own result the same way. */
static const char *start_page =
    "<!doctype html><html lang=en><head><meta charset=utf-8><title>Bare</title>"
    "<style>html,body{margin:0;background:#111113;color:#d8d5ce;font:14px sans-serif}</style>"
    "</head><body><h1>Bare window</h1><p>A static page.</p></body></html>";

/* 3000 paragraphs, then 300 frames of scrolling by 40 pixels. */
static const char *scroll_page =
    "<!doctype html><html lang=en><head><meta charset=utf-8><title>Bare</title>"
    "<style>html,body{margin:0;background:#111113;color:#d8d5ce;font:16px serif}"
    "p{margin:0 2em 1em}</style></head><body><script>"
    "const text = 'The lamp burned low while she wrote the letter she would never send. ';"
    "for (let i = 0; i < 3000; i++) { const p = document.createElement('p');"
    "  p.textContent = i + ' ' + text.repeat(4); document.body.appendChild(p); }"
    "addEventListener('load', () => requestAnimationFrame(() => {"
    "  let frames = 0; const begin = performance.now();"
    "  const step = () => { scrollBy(0, 40); if (++frames < 300) requestAnimationFrame(step);"
    "    else window.webkit.messageHandlers.bare.postMessage('scroll ' +"
    "      (performance.now() - begin).toFixed(1)); };"
    "  requestAnimationFrame(step); }));"
    "</script></body></html>";

/* Looks once per animation frame for text in the body, which doesn't exist yet when the script
   starts. Frame callbacks run before drawing, so the message waits one callback more, until the
   frame with the text has had its turn to be painted. */
static const char *paint_probe =
    "(() => { const shown = () => document.body && document.body.innerText.trim() !== '';"
    "  const wait = () => shown() ? requestAnimationFrame(() =>"
    "    window.webkit.messageHandlers.bare.postMessage('paint')) : requestAnimationFrame(wait);"
    "  requestAnimationFrame(wait); })();";

/* The time is wall-clock microseconds since the Unix epoch, which another process can compare with
   its own clock. Without the flush, a piped stdout would hold the line back while the window stays
   open. */
static void report(const char *what) {
  printf("oakscribe-%s %lld\n", what, (long long)g_get_real_time());
  fflush(stdout);
}

/* Disconnects itself so that only the first mapping is reported; data must be the pointer main
   connected with, or nothing matches. */
static gboolean on_map(GtkWidget *window, GdkEvent *event, gpointer data) {
  report("window-mapped");
  g_signal_handlers_disconnect_by_func(window, on_map, data);
  return FALSE;
}

/* "paint" carries no time, so it is stamped on arrival. Other text brings its own figure: "scroll
   5012.3" is printed as "oakscribe-scroll 5012.3", a duration in milliseconds. */
static void on_message(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer d) {
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(r));
  if (strcmp(text, "paint") == 0)
    report("first-paint");
  else
    printf("oakscribe-%s\n", text), fflush(stdout);
  g_free(text);
}

/* The path is ignored, so every bare: address gets the same page. The stream reads the text in
   place, without a copy, so data must outlive it, as the static pages do. */
static void serve(WebKitURISchemeRequest *request, gpointer data) {
  const char *page = data;
  GInputStream *stream = g_memory_input_stream_new_from_data(page, strlen(page), NULL);
  webkit_uri_scheme_request_finish(request, stream, strlen(page), "text/html");
  g_object_unref(stream);
}

static WebKitHardwareAccelerationPolicy policy(const char *name) {
  if (name && strcmp(name, "never") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  if (name && strcmp(name, "always") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  /* g_strcmp0 accepts NULL, so an unset variable gives the start page, as does any value but
     "scroll". */
  const char *page = g_strcmp0(g_getenv("BARE_PAGE"), "scroll") == 0 ? scroll_page : start_page;
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, (gpointer)page, NULL);

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bare");
  g_signal_connect(content, "script-message-received::bare", G_CALLBACK(on_message), NULL);
  WebKitUserScript *probe = webkit_user_script_new(paint_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                   NULL, NULL);
  webkit_user_content_manager_add_script(content, probe);

  /* Both properties can only be set at construction, hence g_object_new. */
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                            "web-context", context, NULL));
  const char *policy_name = g_getenv("BARE_POLICY");
  /* Unset or "default" leaves the library's own policy; any unknown name ends up as on-demand. */
  if (policy_name && strcmp(policy_name, "default") != 0)
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), policy(policy_name));

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  gtk_container_add(GTK_CONTAINER(window), view);
  /* Connected before the window is shown, or the first mapping could be missed. */
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
