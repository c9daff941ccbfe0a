/*
 * Supplies the sample book and the steps around it that the office format tests share: filling in
 * the book, driving a writer from begin to finish, and unpacking the result with zipinfo, unzip
 * and xmllint. The reading helpers build on each other, as the well-formedness check lists the
 * entries and then reads each XML one. They record a failed tool as a non-fatal test failure and
 * still return what they got.
 */
#include "compile/office_book.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/run_process.h"

namespace oak::compile::test {

BookInfo sampleInfo(Preset preset, Paper paper) {
  // The title hides U+0001 and U+FFFE, which XML forbids, among markup characters that need
  // escaping. The \x01 ends at the "S" only because that is no hex digit; a letter from a to f
  // there would be read into the escape.
  return BookInfo{
      .title = "Tom & Jerry <\x01Saga>\xEF\xBF\xBE",
      .author = "Ana Lima",
      .language = "en-US",
      .identifier = "urn:uuid:0b7c3c52-4b1e-4f7e-9a53-2f4c2a6f1d10",
      .preset = preset,
      .paper = paper,
      .font = preset == Preset::Manuscript ? "Courier Prime" : "Liberation Serif",
      .surname = "Lima",
      .shortTitle = "Tom & Jerry",
      .contact = {.realName = "Ana Lima",
                  .addressLines = {"1 Main St", "Springfield"},
                  .email = "ana@example.com",
                  .phone = ""},
      .words = 85262,
      .chapterCount = 3,
  };
}

// Span values go by position: text, italic, bold. The first paragraph ends in U+0002 and in the
// bytes ED A0 80, which encode the surrogate U+D800. Tests match this text literally, so a change
// here must be carried over to them.
std::vector<Chapter> sampleChapters() {
  using enum BlockKind;
  return {
      Chapter{.index = 0,
              .part = "Part One",
              .title = "The Start",
              .blocks = {{Paragraph,
                          0,
                          {{"She was "},
                           {"very", true},
                           {" ", false},
                           {"bold", false, true},
                           {" today.\x02\xED\xA0\x80"}}},
                         {SceneBreak, 0, {}},
                         {Paragraph, 0, {{"After the break."}}},
                         {Heading, 1, {{"A heading"}}},
                         {Quote, 0, {{"A quote"}}},
                         {Paragraph, 0, {{"Greek Αθήνα and CJK 東京。"}}}}},
      Chapter{.index = 1,
              .part = "",
              .title = "",
              .blocks = {{Paragraph, 0, {{"שלום עולם, hello"}}},
                         {Paragraph, 0, {{"Tab\there and  two spaces"}}}}},
      Chapter{
          .index = 2, .part = "", .title = "Ending", .blocks = {{Paragraph, 0, {{"Last words."}}}}},
  };
}

// The fatal assertions need a void function and return only from it, so callers must check
// HasFailure() before they read the file. A failed step keeps the later ones from being called.
void writeBook(FormatWriter& writer, const BookInfo& info, const std::vector<Chapter>& chapters,
               const std::filesystem::path& file) {
  Status status = writer.begin(info, file);
  ASSERT_TRUE(status) << status.error().message;
  for (const Chapter& chapter : chapters) {
    status = writer.chapter(chapter);
    ASSERT_TRUE(status) << status.error().message;
  }
  status = writer.finish();
  ASSERT_TRUE(status) << status.error().message;
}

std::vector<std::string> entryNames(const std::filesystem::path& file) {
  const oak::test::ProcessResult listed = oak::test::runProcess({"zipinfo", "-1", file}, {});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

std::string entry(const std::filesystem::path& file, const std::string& name) {
  std::string pattern;  // unzip takes names as wildcards
  // An open bracket starts a character class in a pattern, so "[a].xml" is passed as "[[]a].xml",
  // which matches the bracket itself.
  for (char c : name) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  const oak::test::ProcessResult read = oak::test::runProcess({"unzip", "-p", file, pattern}, {});
  EXPECT_EQ(read.status, 0) << name << ": " << read.err;
  return read.out;
}

std::string malformedEntries(const std::filesystem::path& file) {
  std::string complaints;
  for (const std::string& name : entryNames(file)) {
    // Entries ending in .rels are XML too; others, such as mimetype, would only make xmllint
    // complain.
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    const oak::test::ProcessResult lint =
        oak::test::runProcess({"xmllint", "--noout", "-"}, {}, {}, entry(file, name));
    if (lint.status != 0) complaints += name + ": " + lint.err;
  }
  return complaints;
}

}  // namespace oak::compile::test
