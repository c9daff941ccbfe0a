#pragma once
// The files a new project starts with; reading a board file that is
// missing answers the same text.
#include <string>

namespace oak {

std::string outlineSeed();    // outline.json
std::string noteBoardSeed();  // noteboard.json
std::string locationsSeed();  // worldbuilding/locations.json
std::string loreSeed();       // worldbuilding/lore.json
std::string atlasSeed();      // worldbuilding/atlas.json
// manuscript/chapter-01.md: the Markdown form of an empty chapter titled
// "Chapter 1".
std::string firstChapterSeed();

}  // namespace oak
