/*
 * Runs preview, replace and undo over a small book on disk and checks the files' bytes as well as
 * the returned counts. A replace is built from a preview: the document's ref and stamp go back in
 * a choice, with the indexes of the matches to leave alone. A document whose bytes no longer fit
 * its stamp is skipped and reported. Undo works from the last replace and is used up by one call.
 * Two further tests drive the same steps as JSON operations and with git history on.
 */
#include "search/book_replace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "app/operation_table.h"
#include "documents/content_stamp.h"
#include "history/git_fixture.h"
#include "history/git_history.h"
#include "store/project.h"
#include "support/ordinary_user.h"
#include "support/project_fixture.h"

namespace oak {
namespace {

using test::readText;
using test::writeText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ref and stamp are carried over as the preview gave them, so the replace can tell whether the
// file is still the one previewed. The numbers in skip are match indexes counted from 0 through
// the whole document, title first; an empty list replaces every match.
ReplaceChoice choose(const PreviewDocument& doc, std::vector<std::int64_t> skip = {}) {
  return {doc.ref, doc.stamp, std::move(skip)};
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // Keys are paths relative to the folder, in a sorted map, so two snapshots compare equal
  // whatever order the directory walk took. Folders are not recorded, so an added empty folder
  // would go unnoticed.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(folder).string()] = readText(entry.path());
    }
  }
  return files;
}

// Builds the book anew for each test. "Anna" occurs five times: once in chapter-03, three times in
// chapter-01 (title, then twice in the text) and once in the scene. chapter-02 has none and drops
// out of the previews, which fixes the positions 0, 1 and 2 used below.
class BookReplaceTest : public test::ProjectTest {
 protected:
  BookReplaceTest() {
    writeText(file("manuscript/chapter-01.md"), "# Anna\n\nAnna met Anna.\n");
    writeText(file("manuscript/chapter-02.md"), "# Quiet\n\nNobody here.\n");
    writeText(file("manuscript/chapter-03.md"), "# Later\n\nAnna again.\n");
    writeText(file("manuscript/scenes/by-the-river.md"), "Anna waits.\n");
    // The listed order is the reverse of the filename order, so a result sorted by name would not
    // pass for manuscript order.
    writeText(file("manuscript/order.json"),
              R"({"chapters": ["chapter-03.md", "chapter-02.md", "chapter-01.md"]})");
  }

  ReplacePreview preview(const std::string& query, const std::string& replacement = "Mia",
                         MatchOptions options = {}) {
    auto found = previewReplace(path, query, replacement, options);
    // ASSERT would not compile here, as it returns without a value. On failure the caller gets an
    // empty preview, so the number of documents has to be checked before indexing where that
    // matters.
    EXPECT_TRUE(found) << found.error().message;
    return found.value_or(ReplacePreview{});
  }

  Result<ReplaceOutcome> replace(const std::vector<ReplaceChoice>& choices,
                                 const std::string& query = "Anna",
                                 const std::string& replacement = "Mia") {
    // The match options are the defaults, as in preview(), and the query has to be the one
    // previewed, since the skip indexes count the matches of that query.
    return replaceInBook(app.services(), path, query, replacement, {}, choices);
  }
};

TEST_F(BookReplaceTest, PreviewListsEveryMatchInManuscriptOrder) {
  ReplacePreview found = preview("anna");
  EXPECT_EQ(found.matches, 5);
  ASSERT_EQ(found.documents.size(), 3u);
  const PreviewDocument& later = found.documents[0];
  EXPECT_EQ(later.ref, (DocumentRef{"chapter", "chapter-03.md"}));
  EXPECT_EQ(later.title, "Later");
  EXPECT_EQ(later.stamp, contentStamp("# Later\n\nAnna again.\n"));
  const PreviewDocument& first = found.documents[1];
  EXPECT_EQ(first.ref, (DocumentRef{"chapter", "chapter-01.md"}));
  EXPECT_EQ(first.count, 3);
  ASSERT_EQ(first.matches.size(), 3u);
  EXPECT_EQ(first.matches[0].field, "title");
  EXPECT_EQ(first.matches[0].snippet, (Snippet{"", "Anna", ""}));
  EXPECT_EQ(first.matches[2].field, "text");
  // Index 2 is the second match in the text, after the title and the first one. The line break
  // that ends the file shows as a space in the snippet.
  EXPECT_EQ(first.matches[2].snippet, (Snippet{"Anna met ", "Anna", ". "}));
  EXPECT_EQ(found.documents[2].ref, (DocumentRef{"scene", "by-the-river.md"}));
  EXPECT_EQ(found.documents[2].title, "by-the-river");
  for (const PreviewDocument& doc : found.documents) {
    EXPECT_FALSE(doc.emptiesTitle || doc.emptiesFile) << doc.ref.filename;
  }
}

TEST_F(BookReplaceTest, PreviewWarnsOfATitleOrAFileLeftBlank) {
  // An empty replacement deletes the matches. chapter-03 keeps its title "Later"; chapter-01 loses
  // its title "Anna" but still has " met ." in the text; the scene has no heading, so there is no
  // title to empty.
  ReplacePreview found = preview("Anna", "");
  ASSERT_EQ(found.documents.size(), 3u);
  EXPECT_FALSE(found.documents[0].emptiesTitle);
  EXPECT_TRUE(found.documents[1].emptiesTitle);
  EXPECT_FALSE(found.documents[1].emptiesFile);
  EXPECT_FALSE(found.documents[2].emptiesTitle);
  // Here the match covers the whole sentence of the scene and only the line break remains, which
  // counts as an empty file.
  ReplacePreview whole = preview("Anna waits.", "");
  ASSERT_EQ(whole.documents.size(), 1u);
  EXPECT_TRUE(whole.documents[0].emptiesFile);
}

TEST_F(BookReplaceTest, ReplacesOnlyTheTickedMatchesOfTheChosenDocuments) {
  ReplacePreview found = preview("Anna");
  const auto before = snapshot(book);
  // Skipping index 1 keeps the first "Anna" of the text, so chapter-01 gives 2 replacements and
  // the scene 1, together 3. chapter-03 is not among the choices and must keep its match.
  auto done = replace({choose(found.documents[1], {1}), choose(found.documents[2])});
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->replaced, 3);
  EXPECT_EQ(done->documents, 2);
  EXPECT_TRUE(done->changed.empty());
  EXPECT_FALSE(done->versionSaved);
  EXPECT_TRUE(done->undo);

  auto after = snapshot(book);
  EXPECT_EQ(after["manuscript/chapter-01.md"], "# Mia\n\nAnna met Mia.\n");
  EXPECT_EQ(after["manuscript/scenes/by-the-river.md"], "Mia waits.\n");
  for (const char* name : {"manuscript/chapter-01.md", "manuscript/scenes/by-the-river.md"}) {
    after.erase(name);
  }
  auto untouched = before;
  untouched.erase("manuscript/chapter-01.md");
  untouched.erase("manuscript/scenes/by-the-river.md");
  EXPECT_EQ(after, untouched);
  EXPECT_TRUE(test::tempLeftovers(book).empty());
}

TEST_F(BookReplaceTest, AFileChangedSinceThePreviewIsLeftAloneAndReported) {
  ReplacePreview found = preview("Anna");
  // The new text still contains "Anna", so finding the match is not enough to go ahead; it is the
  // stamp from the preview that no longer fits.
  writeText(file("manuscript/chapter-01.md"), "# Anna\n\nAnna, edited meanwhile.\n");
  // The same bytes behind a link out of the book are not the file previewed.
  writeText(tmp / "outside.md", "Anna waits.\n");
  fs::remove(file("manuscript/scenes/by-the-river.md"));
  fs::create_symlink(tmp / "outside.md", file("manuscript/scenes/by-the-river.md"));
  auto done =
      replace({choose(found.documents[0]), choose(found.documents[1]), choose(found.documents[2])});
  // Stale documents do not fail the call: chapter-03 is still replaced, and the other two are
  // listed in changed.
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->replaced, 1);
  EXPECT_EQ(done->documents, 1);
  EXPECT_THAT(done->changed, ElementsAre(DocumentRef{"chapter", "chapter-01.md"},
                                         DocumentRef{"scene", "by-the-river.md"}));
  EXPECT_EQ(readText(file("manuscript/chapter-01.md")), "# Anna\n\nAnna, edited meanwhile.\n");
  EXPECT_EQ(readText(file("manuscript/chapter-03.md")), "# Later\n\nMia again.\n");
  EXPECT_EQ(readText(tmp / "outside.md"), "Anna waits.\n");
  EXPECT_TRUE(fs::is_symlink(file("manuscript/scenes/by-the-river.md")));
}

TEST_F(BookReplaceTest, UndoPutsBackTheOldTextsButNeverOverALaterEdit) {
  const auto before = snapshot(book);
  ReplacePreview found = preview("Anna");
  auto done =
      replace({choose(found.documents[0]), choose(found.documents[1]), choose(found.documents[2])});
  ASSERT_TRUE(done) << done.error().message;
  // This edit comes after the replace, so chapter-03 no longer holds the text the replace wrote,
  // and undo must leave it.
  writeText(file("manuscript/chapter-03.md"), "# Later\n\nMia again, and more.\n");

  auto undone = undoReplace(path);
  ASSERT_TRUE(undone) << undone.error().message;
  EXPECT_EQ(undone->restored, 2);
  EXPECT_THAT(undone->changed, ElementsAre(DocumentRef{"chapter", "chapter-03.md"}));
  auto after = snapshot(book);
  EXPECT_EQ(after["manuscript/chapter-03.md"], "# Later\n\nMia again, and more.\n");
  // Putting the old chapter-03 text into the map lets one comparison show that everything else is
  // back to its former bytes.
  after["manuscript/chapter-03.md"] = before.at("manuscript/chapter-03.md");
  EXPECT_EQ(after, before);

  // The undo is spent after one call, even though chapter-03 was not restored.
  auto again = undoReplace(path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "there is no replace to undo");
}

TEST_F(BookReplaceTest, AFailureMidwayNamesWhatWasWrittenAndTheUndoPutsItBack) {
  const auto before = snapshot(book);
  // The account that replaces may write chapters but not scenes.
  test::openTreeToOthers(tmp.path());
  fs::permissions(file("manuscript"), fs::perms::all);
  // Others lose the write permission on the scenes folder but keep it on the manuscript folder, so
  // the chapter, which comes first, is written before the scene fails.
  fs::permissions(file("manuscript/scenes"), fs::perms::all & ~fs::perms::others_write);
  Result<ReplaceOutcome> done;
  Result<UndoOutcome> undone;
  {
    test::OrdinaryUser user;
    // GTEST_SKIP returns from the test, so none of the checks below run where the account cannot
    // be switched.
    if (!user.ready()) GTEST_SKIP() << "cannot act as an ordinary user";
    ReplacePreview found = preview("Anna");
    done = replace({choose(found.documents[0]), choose(found.documents[2])});
    EXPECT_EQ(readText(file("manuscript/chapter-03.md")), "# Later\n\nMia again.\n");
    undone = undoReplace(path);
  }
  ASSERT_FALSE(done);
  EXPECT_THAT(done.error().message, HasSubstr("could not write “by-the-river.md”: "));
  EXPECT_THAT(done.error().message, HasSubstr("already replaced in “chapter-03.md”"));
  ASSERT_TRUE(undone) << undone.error().message;
  EXPECT_EQ(undone->restored, 1);
  EXPECT_EQ(snapshot(book), before);
}

TEST_F(BookReplaceTest, NothingToUndoBeforeAnyReplace) {
  auto undone = undoReplace(path);
  ASSERT_FALSE(undone);
  EXPECT_EQ(undone.error().message, "there is no replace to undo");
}

TEST_F(BookReplaceTest, AReplacementEqualToWhatIsFoundWritesNothing) {
  ReplacePreview found = preview("Anna", "Anna");
  struct stat was {};
  // The inode number can show a rewrite even when the bytes are equal: a new file renamed into
  // place would have a different one.
  ASSERT_EQ(stat(file("manuscript/chapter-01.md").c_str(), &was), 0);
  auto done = replace({choose(found.documents[1])}, "Anna", "Anna");
  ASSERT_TRUE(done) << done.error().message;
  // All three matches already read "Anna", so none counts as replaced, no document is written and
  // there is no undo to offer.
  EXPECT_EQ(done->replaced, 0);
  EXPECT_EQ(done->documents, 0);
  EXPECT_FALSE(done->undo);
  struct stat now {};
  ASSERT_EQ(stat(file("manuscript/chapter-01.md").c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
}

TEST_F(BookReplaceTest, BadInputIsRefusedAndNothingIsWritten) {
  ReplacePreview found = preview("Anna");
  const ReplaceChoice first = choose(found.documents[1]);
  const auto before = snapshot(book);
  struct BadCase {
    const char* query;
    const char* replacement;
    std::vector<ReplaceChoice> choices;
    const char* error;
  };
  // Each case must fail as a whole. order.json comes with its correct stamp, so it is refused for
  // what it is and not as a changed file. chapter-01 has matches 0 to 2, so 3 is the first index
  // out of range; the valid choice listed before it must not be written either.
  const BadCase cases[] = {
      {"   ", "Mia", {first}, "the search text is blank"},
      {"Anna", "Mia\nBell", {first}, "can’t hold a line break"},
      {"Anna", "Mia", {{{"character", "character-01.json"}, "", {}}}, "only chapters and scenes"},
      {"Anna", "Mia", {{{"chapter", "../project.json"}, "", {}}}, "invalid filename"},
      {"Anna", "Mia", {{{"scene", "a/b.md"}, "", {}}}, "invalid filename"},
      {"Anna",
       "Mia",
       {{{"chapter", "order.json"}, contentStamp(before.at("manuscript/order.json")), {}}},
       "not the file of a chapter or scene"},
      {"Anna", "Mia", {first, first}, "chosen twice"},
      {"Anna",
       "Mia",
       {choose(found.documents[0]), choose(found.documents[1], {3})},
       "has no match 3"},
      {"Anna", "Mia", {choose(found.documents[1], {-1})}, "has no match -1"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.error);
    auto done = replace(c.choices, c.query, c.replacement);
    ASSERT_FALSE(done);
    EXPECT_THAT(done.error().message, HasSubstr(c.error));
    EXPECT_EQ(snapshot(book), before);
  }
  for (const char* query : {"", " \t "}) {
    auto refused = previewReplace(path, query, "Mia", {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "there is nothing to find: the search text is blank");
  }
  EXPECT_FALSE(undoReplace(path));
}

TEST_F(BookReplaceTest, ALongListOfMatchesIsCutButAllAreCountedAndReplaced) {
  std::string body;
  for (int i = 0; i < 1200; ++i) body += "Anna ";
  writeText(file("manuscript/chapter-02.md"), "# Many\n\n" + body);
  ReplacePreview found = preview("Anna");
  const PreviewDocument& many = found.documents[1];
  EXPECT_EQ(many.ref.filename, "chapter-02.md");
  EXPECT_EQ(many.count, 1200);
  // Only the list is cut: count keeps the full 1200, and the replace reaches matches beyond the
  // listed ones.
  EXPECT_EQ(many.matches.size(), kMaxListedMatches);
  // The title "Many" holds no match, so index 0 is the first word of the text; skipping it leaves
  // 1200 - 1 = 1199 to replace.
  auto done = replace({choose(many, {0})});
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->replaced, 1199);
  std::string want = "Anna ";
  for (int i = 1; i < 1200; ++i) want += "Mia ";
  EXPECT_EQ(readText(file("manuscript/chapter-02.md")), "# Many\n\n" + want);
}

TEST_F(BookReplaceTest, OperationsSpeakJSON) {
  OperationTable table(app.services());
  const Json options = {{"wholeWord", true}};
  CallOutcome previewed = table.call("PreviewReplace", {path, "anna", "Mia", options});
  ASSERT_EQ(previewed.status, CallStatus::ok) << previewed.error;
  const Json& doc = previewed.result["documents"][1];
  EXPECT_EQ(doc["kind"], "chapter");
  EXPECT_EQ(doc["filename"], "chapter-01.md");
  EXPECT_EQ(
      doc["matches"][0],
      (Json{{"field", "title"}, {"snippet", {{"before", ""}, {"match", "Anna"}, {"after", ""}}}}));
  EXPECT_EQ(doc["count"], 3);
  EXPECT_EQ(doc["emptiesTitle"], false);
  EXPECT_EQ(previewed.result["matches"], 5);

  // Index 0 is the title, so the two matches in the text are replaced and the heading stays. The
  // stamp goes back as the preview's JSON gave it.
  const Json choices =
      Json::array({ReplaceChoice{{"chapter", "chapter-01.md"}, doc["stamp"], {0}}});
  EXPECT_EQ(choices[0]["skip"], Json::array({0}));
  CallOutcome replaced = table.call("ReplaceInBook", {path, "anna", "Mia", options, choices});
  ASSERT_EQ(replaced.status, CallStatus::ok) << replaced.error;
  EXPECT_EQ(replaced.result, (Json{{"replaced", 2},
                                   {"documents", 1},
                                   {"changed", Json::array()},
                                   {"versionSaved", false},
                                   {"undo", true}}));
  EXPECT_EQ(readText(file("manuscript/chapter-01.md")), "# Anna\n\nMia met Mia.\n");

  CallOutcome undone = table.call("UndoReplace", {path});
  ASSERT_EQ(undone.status, CallStatus::ok) << undone.error;
  EXPECT_EQ(undone.result, (Json{{"restored", 1}, {"changed", Json::array()}}));

  CallOutcome badSkip = table.call(
      "ReplaceInBook", {path, "anna", "Mia", options, {{{"kind", "chapter"}, {"skip", {"x"}}}}});
  EXPECT_EQ(badSkip.status, CallStatus::badArguments);
}

// With version history on, the book as it stood (edits not yet saved as a
// version included) is kept as a version before anything is replaced.
class BookReplaceHistoryTest : public test::GitFixture {};

// The chapter is written after gitInit, so it is an edit no version holds yet. The replace has to
// save it first: HEAD then shows the old text while the file on disk has the new one. The curly
// quotes check that text beyond ASCII survives the round trip.
TEST_F(BookReplaceHistoryTest, AVersionIsSavedBeforeTheReplace) {
  const fs::path project = temp_ / "book";
  ASSERT_TRUE(scaffoldProject(project, newProjectMeta("Book")));
  const std::string path = project.string();
  ASSERT_TRUE(gitInit(app().services(), path));
  const std::string old = "# Anna\n\nAnna’s “house”.\n";
  writeText(project / "manuscript" / "chapter-01.md", old);

  auto found = previewReplace(path, "Anna", "Mia", {});
  ASSERT_TRUE(found && found->documents.size() == 1);
  auto done =
      replaceInBook(app().services(), path, "Anna", "Mia", {}, {choose(found->documents[0])});
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_TRUE(done->versionSaved);
  EXPECT_TRUE(done->undo);
  EXPECT_EQ(git(project, {"log", "-1", "--format=%s"}), "Before replacing “Anna” with “Mia”\n");
  EXPECT_EQ(git(project, {"show", "HEAD:manuscript/chapter-01.md"}), old);
  EXPECT_EQ(readText(project / "manuscript" / "chapter-01.md"), "# Mia\n\nMia’s “house”.\n");

  auto undone = undoReplace(path);
  ASSERT_TRUE(undone) << undone.error().message;
  EXPECT_EQ(readText(project / "manuscript" / "chapter-01.md"), old);
}

}  // namespace
}  // namespace oak
