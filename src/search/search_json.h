#pragma once
// How the matcher's options and snippets cross the bridge, for search and
// replace alike.
#include "core/records.h"
#include "core/result.h"
#include "search/text_match.h"

namespace oak {

// Missing or null switches are off.
Result<MatchOptions> decodeMatchOptions(const Json& j);
void to_json(Json& j, const Snippet& v);

}  // namespace oak
