#pragma once
// The user's languages, which the page and the spelling follow, and the
// dictionaries that check the writer's spelling.
#include <string>
#include <vector>

namespace oak {

// Locale names ("en_US", "en"), most wanted first; none for the C locale.
std::vector<std::string> userLanguages();

// The installed dictionaries (tags like "en_US") for the user's languages; a
// bare language ("en") takes its most likely region unless one is already
// in. When none of the user's languages has one: the one installed
// dictionary a writer most likely reads, English first. Not several: checked
// against unrelated dictionaries at once, every word any of them knows passes.
std::vector<std::string> spellingLanguages(const std::vector<std::string>& user,
                                           const std::vector<std::string>& installed);

}  // namespace oak
