#include "documents/text_form.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/records.h"

namespace oak {
namespace {

// The same table the interface's tests read, so both sides split, join and
// count alike.
const Json& sharedCases() {
  static const Json cases = [] {
    std::ifstream in(std::string(OAKSCRIBE_TEST_CASES) + "/document_text.json");
    return Json::parse(in);
  }();
  return cases;
}

TEST(DocumentTextForm, SplitsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["split"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    SplitDocument doc = splitDoc(c["text"].get<std::string>(), c["format"].get<std::string>());
    EXPECT_EQ(doc.title, c["title"].get<std::string>());
    EXPECT_EQ(doc.body, c["body"].get<std::string>());
  }
}

TEST(DocumentTextForm, JoinsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["join"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(serializeDoc(c["title"].get<std::string>(), c["body"].get<std::string>(),
                           c["format"].get<std::string>()),
              c["text"].get<std::string>());
  }
}

TEST(DocumentTextForm, CountsWordsLikeTheSharedTable) {
  for (const Json& c : sharedCases()["countWords"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(countWords(c["text"].get<std::string>()), c["count"].get<std::int64_t>());
  }
}

TEST(DocumentTextForm, SerializedDocumentsSplitBack) {
  for (const char* format : {"md", "txt"}) {
    SplitDocument doc = splitDoc(serializeDoc("  The Ford ", "\nLine one\n\n", format), format);
    EXPECT_EQ(doc.title, "The Ford");
    EXPECT_EQ(doc.body, "\nLine one\n\n");
  }
}

TEST(SafeName, RefusesAnythingButOneVisibleName) {
  for (const char* bad : {"", ".", "..", ".hidden", "a/b", "/"}) {
    auto result = safeName(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().message, "invalid filename: " + quote(bad));
  }
  EXPECT_EQ(safeName("Chapter 1 (final).md").value(), "Chapter 1 (final).md");
}

}  // namespace
}  // namespace oak
