#pragma once
// The embedded interface files, served to the web view through the
// oakscribe:// scheme, and the rule that keeps the view on them.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace oak::gtk {

inline constexpr const char* kInterfaceStart = "oakscribe://app/index.html";

void registerInterfaceScheme(WebKitWebContext* context);

// Refuses every navigation away from the interface; web addresses the page
// tries to reach are handed to `openOutside` instead.
void keepOnInterface(WebKitWebView* view, std::function<void(const std::string&)> openOutside);

}  // namespace oak::gtk
