/*
 * Rewrites GitHub SSH addresses to the web form, tests whether an address is on GitHub's web host,
 * and derives a folder name for a clone. The first two parse addresses with libcurl and compare
 * hosts without regard to case; the folder name comes from plain text handling. Nothing here opens
 * a connection or keeps state.
 */
#include "history/git_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace oak {

namespace {

struct Address {
  std::string scheme;
  std::string host;
  std::string port;  // explicit, or the scheme's default; empty when unknown
  std::string path;
};

// Gives "" both for a part the address lacks and for a failed look-up. libcurl allocates the text,
// so it is copied and then released with curl_free.
std::string part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return "";
  std::string value = text;
  curl_free(text);
  return value;
}

std::optional<Address> parse(const std::string& text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  // Without the first flag libcurl would reject schemes it cannot transfer, which may include ssh;
  // the second keeps "." and ".." segments in the path as typed.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                           CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  return Address{part(url.get(), CURLUPART_SCHEME), part(url.get(), CURLUPART_HOST),
                 part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT),
                 part(url.get(), CURLUPART_PATH)};
}

bool sameText(std::string_view a, std::string_view b) {
  // The unsigned char parameters matter: std::tolower is undefined for negative values other than
  // EOF.
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// "scheme://host[:port]" of GitHub's web address.
std::string webBase(const Address& web, const std::string& webURL) {
  std::string base = web.scheme + "://";
  auto start = webURL.find("://");
  std::string rest = start == std::string::npos ? web.host : webURL.substr(start + 3);
  return base + rest.substr(0, rest.find('/'));
}

}  // namespace

std::string fetchURL(const std::string& address, const std::string& webURL) {
  std::optional<Address> web = parse(webURL);
  if (!web) return address;
  // The short form has no scheme, so it is matched as text before any URL parsing. For github.com
  // the prefix is 15 characters long, and the address must be longer, so a bare prefix is returned
  // unchanged.
  std::string shortForm = "git@" + web->host + ":";
  if (address.size() > shortForm.size() &&
      sameText(std::string_view(address).substr(0, shortForm.size()), shortForm)) {
    return webBase(*web, webURL) + "/" + address.substr(shortForm.size());
  }
  std::optional<Address> ssh = parse(address);
  if (!ssh || ssh->scheme != "ssh" || !sameText(ssh->host, web->host)) return address;
  // The leading slash goes because the join below adds one: "/you/book.git" becomes
  // "you/book.git". The SSH user and port are dropped.
  std::string path = ssh->path.starts_with('/') ? ssh->path.substr(1) : ssh->path;
  return webBase(*web, webURL) + "/" + path;
}

bool onGitHubWeb(const std::string& address, const std::string& webURL) {
  std::optional<Address> web = parse(webURL);
  std::optional<Address> target = parse(address);
  // parse fills in default ports, so an https address with ":443" matches one that names no port.
  return web && target && !target->host.empty() && target->scheme == web->scheme &&
         sameText(target->host, web->host) && target->port == web->port;
}

std::string repoFolderName(const std::string& address) {
  std::string rest = address;
  while (rest.ends_with('/')) rest.pop_back();
  // Trailing slashes are already gone here, so "my-novel.git/" also loses its suffix. Cutting at
  // ":" as well as "/" covers short SSH addresses without a folder in the path.
  if (rest.ends_with(".git")) rest.resize(rest.size() - 4);
  auto cut = rest.find_last_of("/:");
  std::string name = cut == std::string::npos ? rest : rest.substr(cut + 1);
  // "." and ".." would name the chosen folder or its parent.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
    return "cloned-project";
  }
  return name;
}

}  // namespace oak
