/*
 * Tests the choice of spelling dictionaries from the user's languages and the installed ones. The
 * user's languages are tried in order; if none has a dictionary, the choice falls to a single
 * English one, and without English to the first by home region.
 */
#include "platform/languages.h"

#include <gtest/gtest.h>

namespace oak {
namespace {

using Tags = std::vector<std::string>;

TEST(SpellingLanguages, FollowTheUserElseFallBackToOneInstalledDictionary) {
  struct Case {
    const char* name;
    Tags user;
    Tags installed;
    Tags chosen;
  };
  // With en_GB and en_US installed, en_AU finds no dictionary of its own and the bare en brings in
  // en_US. After an exact match such as en_GB, the bare en adds nothing.
  const Case cases[] = {
      {"the user's own", {"en_US", "en"}, {"de_DE", "en_US"}, {"en_US"}},
      {"every language of the user, in order",
       {"de_DE", "de", "fr_FR", "fr"},
       {"en_US", "fr_FR", "de_DE"},
       {"de_DE", "fr_FR"}},
      {"a bare language takes its home region", {"de"}, {"de_AT", "de_CH", "de_DE"}, {"de_DE"}},
      {"a bare language met already", {"en_GB", "en"}, {"en_GB", "en_US"}, {"en_GB"}},
      {"a region without its dictionary takes another of its language",
       {"en_AU", "en"},
       {"en_GB", "en_US"},
       {"en_US"}},
      {"C locale: English", {}, {"de_DE", "en_GB", "fr_FR"}, {"en_GB"}},
      {"C locale: American first", {}, {"en_GB", "en_US", "en_AU"}, {"en_US"}},
      {"no dictionary for the user: English", {"pt_BR", "pt"}, {"en_ZA", "de_DE"}, {"en_ZA"}},
      {"no English: the first by home region",
       {"pt_BR", "pt"},
       {"fr_CA", "fr_FR", "de_AT"},
       {"fr_FR"}},
      {"nothing installed", {"en_US", "en"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spellingLanguages(c.user, c.installed), c.chosen);
  }
}

}  // namespace
}  // namespace oak
