#pragma once
// The board files a new project starts with; reading one that is missing
// answers the same text.
#include <string>

namespace oak {

std::string outlineSeed();    // outline.json
std::string noteBoardSeed();  // noteboard.json
std::string locationsSeed();  // worldbuilding/locations.json
std::string loreSeed();       // worldbuilding/lore.json
std::string atlasSeed();      // worldbuilding/atlas.json

}  // namespace oak
