/*
 * Checks how the program's arguments become a CommandLine and what shape the usage and version
 * texts have. Each argument list goes through parseCommandLine with a fixed working folder, so
 * relative names resolve the same way on any machine. The version is checked by its shape, so a
 * new number needs no change here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

namespace oak {
namespace {

using Action = CommandLine::Action;

// "Oakscribe X.Y.Z" and a line feed, X, Y and Z made of digits.
bool isVersionLine(std::string_view text) {
  constexpr std::string_view name = "Oakscribe ";
  // The name ends in a space, so a text that passes both tests is longer than the name and the
  // length taken below cannot wrap under zero.
  if (!text.starts_with(name) || !text.ends_with('\n')) return false;
  int numbers = 0;
  bool inNumber = false;
  for (char c : text.substr(name.size(), text.size() - name.size() - 1)) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // Only the first digit of a run counts, so "1.20.3" has three numbers.
      numbers += inNumber ? 0 : 1;
      inNumber = true;
    } else if (c == '.' && inNumber) {
      inNumber = false;
    } else {
      return false;
    }
  }
  // inNumber refuses a dot at the end, as in "1.2.3.".
  return numbers == 3 && inNumber;
}

TEST(CommandLine, ReadsTheBookAndTheOptions) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string book;
    std::string problem;
  };
  // A line that does not run the program carries an empty book, even when a book stood before the
  // option.
  const Case cases[] = {
      {{}, Action::run, "", ""},
      {{"/books/ash"}, Action::run, "/books/ash", ""},
      {{"/books//ash/./"}, Action::run, "/books/ash", ""},
      {{"ash"}, Action::run, "/home/writer/ash", ""},
      {{"../books/ash"}, Action::run, "/home/books/ash", ""},
      {{"."}, Action::run, "/home/writer", ""},
      {{"--", "-odd name-"}, Action::run, "/home/writer/-odd name-", ""},
      {{"--help"}, Action::help, "", ""},
      {{"-h"}, Action::help, "", ""},
      {{"ash", "--version"}, Action::version, "", ""},
      {{"--version", "--help"}, Action::version, "", ""},
      {{"--", "--help"}, Action::run, "/home/writer/--help", ""},
      {{"--verbose"}, Action::misuse, "", "unknown option “--verbose”"},
      {{"-"}, Action::misuse, "", "unknown option “-”"},
      {{""}, Action::misuse, "", "the book's folder is an empty name"},
      {{"ash", "saga"}, Action::misuse, "", "only one book can be opened at a time"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    CommandLine line = parseCommandLine(c.args, "/home/writer");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.book, c.book);
    EXPECT_EQ(line.problem, c.problem);
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionNamesTheProgram) {
  std::string usage = usageText();
  EXPECT_TRUE(usage.starts_with("Usage: oakscribe [BOOK]\n"));
  for (const char* option : {"--help", "--version", "BOOK"}) {
    EXPECT_NE(usage.find(std::string("  ") + option), std::string::npos) << option;
  }
  EXPECT_TRUE(isVersionLine(versionText())) << versionText();
  // One broken rule each: too few numbers, an empty number, no line feed, a letter.
  for (const char* wrong :
       {"Oakscribe 1.2\n", "Oakscribe 1..2.3\n", "Oakscribe 1.2.3", "Oakscribe 1.2.x\n"}) {
    EXPECT_FALSE(isVersionLine(wrong)) << wrong;
  }
}

}  // namespace
}  // namespace oak
