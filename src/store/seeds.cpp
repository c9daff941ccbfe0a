#include "store/seeds.h"

#include "store/files.h"

namespace oak {

std::string outlineSeed() { return encodeJSON(Json{{"version", 1}, {"outlines", Json::array()}}); }

std::string noteBoardSeed() {
  return encodeJSON(Json{{"version", 1},
                         {"defaultColor", "#bfbfbf"},
                         {"notes", Json::array()},
                         {"threads", Json::array()}});
}

std::string locationsSeed() { return encodeJSON(Json{{"locations", Json::array()}}); }

std::string loreSeed() { return encodeJSON(Json{{"entries", Json::array()}}); }

std::string atlasSeed() {
  return encodeJSON(
      Json{{"version", 1}, {"mapImage", ""}, {"pins", Json::array()}, {"regions", Json::array()}});
}

std::string firstChapterSeed() { return "# Chapter 1\n\n"; }

}  // namespace oak
