/*
 * Sends web addresses to the desktop shell's browser and gives the fixed answers of the support
 * and tip calls.
 */
#include "app/support.h"

#include <algorithm>
#include <cctype>

namespace oak {

namespace {

bool isWebAddress(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

}  // namespace

Status openURL(Services& services, const std::string& url) {
  if (isWebAddress(url)) services.shell().openInBrowser(url);
  return {};
}

Result<std::string> supportURL(Services& services) { return services.config.supportURL; }

Result<std::vector<TipProduct>> tipProducts() { return std::vector<TipProduct>{}; }

Result<bool> tip(const std::string&) { return fail("tips are not available in this version"); }

}  // namespace oak
