#pragma once
// The shell and support operations: an address for the browser, the support
// page, and the tips this build does not sell.
#include <string>
#include <vector>

#include "core/records.h"
#include "core/services.h"

namespace oak {

// Only web addresses leave the program; anything else (file:, custom
// schemes) is dropped rather than handed to the desktop.
Status openURL(Services& services, const std::string& url);
Result<std::string> supportURL(Services& services);
Result<std::vector<TipProduct>> tipProducts();
Result<bool> tip(const std::string& productId);

}  // namespace oak
