#pragma once
// The embedded interface files and the books' map images, served to the web
// view through the oakscribe:// scheme, and the rule that keeps the view on
// the interface.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace oak::gtk {

inline constexpr const char* kInterfaceStart = "oakscribe://app/index.html";

void registerInterfaceScheme(WebKitWebContext* context);
// Whether the address is one of the embedded interface's own.
bool isInterfaceAddress(const char* uri);

// Refuses every navigation away from the interface; a web address the
// writer clicked in the page is handed to `openOutside` instead, and one a
// redirect, a script or a frame tries to reach goes nowhere.
void keepOnInterface(WebKitWebView* view, std::function<void(const std::string&)> openOutside);

}  // namespace oak::gtk
