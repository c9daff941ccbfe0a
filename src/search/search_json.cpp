/*
 * Reads the match switches from JSON into MatchOptions and writes a Snippet as a JSON object.
 */
#include "search/search_json.h"

#include <utility>

namespace oak {

Result<MatchOptions> decodeMatchOptions(const Json& j) {
  MatchOptions options;
  if (j.is_null()) return options;
  if (!j.is_object()) return fail("expected the search options as a record");
  for (auto [key, field] :
       {std::pair{"matchCase", &options.matchCase}, std::pair{"wholeWord", &options.wholeWord},
        std::pair{"matchAccents", &options.matchAccents}}) {
    // The first switch that fails to read ends the decoding, so half-read options are never
    // returned.
    if (auto read = readField(j, key, *field); !read) return fail(read.error());
  }
  return options;
}

void to_json(Json& j, const Snippet& v) {
  j = Json{{"before", v.before}, {"match", v.match}, {"after", v.after}};
}

}  // namespace oak
