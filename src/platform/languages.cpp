#include "platform/languages.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace oak {

namespace {

std::string languageOf(const std::string& tag) { return tag.substr(0, tag.find('_')); }

bool hasRegion(const std::string& tag) { return tag.find('_') != std::string::npos; }

// Of one language's dictionaries: the plain one, then the language's home
// region ("de_DE", and "en_US" for English), then the rest.
int regionRank(const std::string& tag) {
  if (!hasRegion(tag)) return 0;
  std::string language = languageOf(tag);
  std::string home = language == "en" ? "US" : language;
  for (char& c : home) c = static_cast<char>(g_ascii_toupper(c));
  return tag == language + "_" + home ? 1 : 2;
}

// The dictionary of `candidates` a writer most likely reads, first English.
std::string mostLikely(const std::vector<std::string>& candidates) {
  auto rank = [](const std::string& tag) {
    return std::make_tuple(languageOf(tag) != "en", regionRank(tag), tag);
  };
  return *std::min_element(candidates.begin(), candidates.end(),
                           [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

}  // namespace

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

std::vector<std::string> spellingLanguages(const std::vector<std::string>& user,
                                           const std::vector<std::string>& installed) {
  std::vector<std::string> chosen;
  for (const std::string& language : user) {
    // "en_GB" wants that dictionary; a bare "en" is met by any English one.
    auto fits = [&](const std::string& tag) {
      return hasRegion(language) ? tag == language : languageOf(tag) == language;
    };
    if (std::any_of(chosen.begin(), chosen.end(), fits)) continue;
    std::vector<std::string> matches;
    std::copy_if(installed.begin(), installed.end(), std::back_inserter(matches), fits);
    if (!matches.empty()) chosen.push_back(mostLikely(matches));
  }
  if (chosen.empty() && !installed.empty()) chosen.push_back(mostLikely(installed));
  return chosen;
}

}  // namespace oak
