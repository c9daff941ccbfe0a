#include "platform/gtk/interface_scheme.h"

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "documents/map_image_route.h"
#include "platform/page_policy.h"

// Made by glib-compile-resources from frontend/dist at build time.
extern "C" GResource* oak_interface_get_resource(void);

namespace oak::gtk {

namespace {

constexpr const char* kScheme = "oakscribe";
constexpr const char* kOrigin = "oakscribe://app/";
constexpr const char* kResourceRoot = "/com/oakscribe/interface";

// Answers with the bytes, which it takes, and the headers, which it fills.
void finishWith(WebKitURISchemeRequest* request, GBytes* bytes, const char* type, int status,
                SoupMessageHeaders* headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

struct ImageQuery {
  std::string project;
  std::string name;
};

ImageQuery imageQuery(const char* uri) {
  ImageQuery query;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  const char* text = parsed ? g_uri_get_query(parsed) : nullptr;
  GHashTable* params =
      text ? g_uri_parse_params(text, -1, "&", G_URI_PARAMS_NONE, nullptr) : nullptr;
  if (params) {
    auto value = [params](const char* key) {
      const auto* found = static_cast<const char*>(g_hash_table_lookup(params, key));
      return std::string(found ? found : "");
    };
    query = {value("project"), value("name")};
    g_hash_table_unref(params);
  }
  if (parsed) g_uri_unref(parsed);
  return query;
}

struct ImageRequest {
  WebKitURISchemeRequest* request;  // held until answered
  MapImageAnswer answer;
};

gboolean answerImageRequest(gpointer data) {
  std::unique_ptr<ImageRequest> done(static_cast<ImageRequest*>(data));
  auto* body = new std::string(std::move(done->answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer held) { delete static_cast<std::string*>(held); },
      body);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Opened as a page of its own, an image (an SVG) runs nothing.
  soup_message_headers_append(headers, "Content-Security-Policy", kMapImagePolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  finishWith(done->request, bytes, done->answer.contentType.c_str(), done->answer.status, headers);
  g_object_unref(done->request);
  return G_SOURCE_REMOVE;
}

// Read on a thread of its own: a map may be tens of megabytes, and the window
// does not wait for the disk. Answered on the main loop, as WebKit wants.
void serveMapImage(WebKitURISchemeRequest* request) {
  ImageQuery query = imageQuery(webkit_uri_scheme_request_get_uri(request));
  g_object_ref(request);
  std::thread([request, query = std::move(query)] {
    g_idle_add(answerImageRequest,
               new ImageRequest{request, answerMapImage(query.project, query.name)});
  }).detach();
}

void serveInterfaceFile(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  bool ours = g_str_has_prefix(webkit_uri_scheme_request_get_uri(request), kOrigin);
  if (ours && path == kMapImagePath) return serveMapImage(request);
  GBytes* bytes =
      ours ? g_resource_lookup_data(oak_interface_get_resource(), (kResourceRoot + path).c_str(),
                                    G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)
           : nullptr;
  if (!bytes) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The type from the name alone: the bundle holds only files the build made.
  gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
  gchar* type = g_content_type_get_mime_type(guessed);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kPagePolicy);
  finishWith(request, bytes, type ? type : "application/octet-stream", 200, headers);
  g_free(type);
  g_free(guessed);
}

}  // namespace

bool isInterfaceAddress(const char* uri) { return uri && g_str_has_prefix(uri, kOrigin); }

namespace {

struct Guard {
  std::function<void(const std::string&)> openOutside;
};

// A link the writer clicked: not a redirect and not a script's doing. No
// frame can hold another page: the policy allows frames from the interface
// alone, and the interface has none.
bool isClickedLink(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action) ==
             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
         webkit_navigation_action_is_user_gesture(action) &&
         !webkit_navigation_action_is_redirect(action);
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isInterfaceAddress(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (uri && isClickedLink(action)) static_cast<Guard*>(data)->openOutside(uri);
  return TRUE;
}

}  // namespace

void registerInterfaceScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, serveInterfaceFile, nullptr, nullptr);
  // A secure origin of its own: local storage and module scripts work as on https.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void keepOnInterface(WebKitWebView* view, std::function<void(const std::string&)> openOutside) {
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(decidePolicy), new Guard{std::move(openOutside)},
      [](gpointer data, GClosure*) { delete static_cast<Guard*>(data); }, GConnectFlags(0));
}

}  // namespace oak::gtk
