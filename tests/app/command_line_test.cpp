#include "app/command_line.h"

#include <gtest/gtest.h>

#include <regex>

namespace oak {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsTheBookAndTheOptions) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string book;
    std::string problem;
  };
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
  EXPECT_TRUE(std::regex_match(versionText(), std::regex("Oakscribe [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << versionText();
}

}  // namespace
}  // namespace oak
