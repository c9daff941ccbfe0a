/*
 * Checks that compile settings can be read from damaged files, that contact details stay apart
 * from the book, and that blank fields are filled from the title, the author and the locale. The
 * fixture points the configuration directory into the test's temporary folder; its tests then
 * write files by hand or through writeCompileSettings and read them back. The last three tests
 * need no project and call the locale and name functions directly. Where a result hangs on the
 * environment, the test sets or unsets the variables before it calls anything.
 */
#include "compile/compile_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/project.h"
#include "support/project_fixture.h"
#include "support/scoped_env.h"

namespace oak::compile {
namespace {

using test::readText;
using test::writeText;

class CompileSettingsTest : public test::ProjectTest {
 protected:
  // tmp is used in the constructor body, so the base class must have set it by then; making it in
  // SetUp would be too late.
  CompileSettingsTest() { xdg.set((tmp / "config").string()); }

  fs::path contactFile() const { return tmp / "config/com.oakscribe/compile-contact.json"; }

  test::ScopedEnv xdg{"XDG_CONFIG_HOME"};
};

TEST_F(CompileSettingsTest, ReadsCompileJsonLeniently) {
  CompileSettings chosen;
  chosen.format = "epub";
  chosen.preset = "book";
  chosen.titlePage = false;
  chosen.sceneBreak = "~";
  chosen.font = "Garamond";
  struct Case {
    const char* name;
    const char* file;  // nullptr: no compile.json
    CompileSettings expected;
  };
  const Case cases[] = {
      {"no file", nullptr, CompileSettings{}},
      {"not JSON", "{format: epub", CompileSettings{}},
      {"not an object", "[1, 2]", CompileSettings{}},
      {"every field read", R"({"version": 1, "format": "epub", "preset": "book",
         "titlePage": false, "sceneBreak": "~", "font": "Garamond", "extra": {"x": 1}})",
       chosen},
      {"wrong types and unknown values fall back, one by one",
       R"({"format": "rtf", "preset": 2, "titlePage": "no", "sceneBreak": null,
           "font": "Garamond", "surname": ["x"]})",
       [] {
         // Only the font is taken. The format is a string but not a known one, and the other
         // fields have the wrong type, so each keeps its default without spoiling its neighbour.
         CompileSettings s;
         s.font = "Garamond";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the case before, so that a null file really means none; fs::remove does
    // not fail when there is nothing to remove.
    fs::remove(file("compile.json"));
    if (c.file) writeText(file("compile.json"), c.file);
    auto setup = readCompileSettings(path);
    ASSERT_TRUE(setup) << setup.error().message;
    EXPECT_EQ(setup->settings, c.expected);
  }
}

TEST_F(CompileSettingsTest, WritesVersionFirstAndKeepsTheIdentifier) {
  CompileSettings settings;
  settings.format = "pdf";
  auto first = writeCompileSettings(path, settings, {});
  ASSERT_TRUE(first) << first.error().message;
  const std::string identifier = first->settings.identifier;
  // 45 is the 9 characters of the prefix plus the 36 of a UUID, 32 hex digits and 4 hyphens. The
  // search starts at 9 because the prefix holds letters outside the set.
  EXPECT_TRUE(identifier.starts_with("urn:uuid:") && identifier.size() == 45 &&
              identifier.find_first_not_of("0123456789abcdef-", 9) == std::string::npos)
      << identifier;
  // Compared as raw text, since parsing the JSON would lose the key order, the indent and the
  // final newline.
  const std::string text = readText(file("compile.json"));
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"format\": \"pdf\",\n")) << text;
  EXPECT_TRUE(text.ends_with("}\n"));

  // The page sends back what it read; a blank identifier never makes a new one.
  settings.format = "odt";
  auto second = writeCompileSettings(path, settings, {});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->settings.identifier, identifier);
  EXPECT_EQ(second->settings.format, "odt");
}

TEST_F(CompileSettingsTest, TheContactBlockStaysOutOfTheBook) {
  Contact contact{"Ada Quill", {"1 Lane", "Town"}, "ada@example.invalid", "+44 1"};
  ASSERT_TRUE(writeCompileSettings(path, CompileSettings{}, contact));
  auto setup = readCompileSettings(path);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->contact.realName, "Ada Quill");
  EXPECT_EQ(setup->contact.addressLines, (std::vector<std::string>{"1 Lane", "Town"}));
  EXPECT_EQ(setup->contact.email, "ada@example.invalid");
  EXPECT_EQ(setup->contact.phone, "+44 1");
  EXPECT_THAT(readText(contactFile()), testing::HasSubstr("Ada Quill"));
  // Walks the whole book folder and not just compile.json, so the name is caught in whichever file
  // it turns up.
  for (const auto& entry : fs::recursive_directory_iterator(book)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_THAT(readText(entry.path()), testing::Not(testing::HasSubstr("Ada Quill")))
        << entry.path();
  }
}

TEST_F(CompileSettingsTest, ADamagedContactFileReadsAsFarAsItCan) {
  writeText(contactFile(), R"({"realName": "Ada", "addressLines": ["x", 3, "y"], "email": 4})");
  // No path is passed: the file is found through XDG_CONFIG_HOME. The 3 among the address lines is
  // dropped and the strings around it keep their order.
  Contact contact = readContact();
  EXPECT_EQ(contact.realName, "Ada");
  EXPECT_EQ(contact.addressLines, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(contact.email, "");
}

TEST_F(CompileSettingsTest, BlankFieldsStandForDefaultsFromTheBook) {
  ProjectMeta meta = newProjectMeta("The Long Road Home");
  meta.author = "  Mary  Ann Evans ";
  ASSERT_TRUE(saveProjectMeta(path, meta));
  test::ScopedEnv all{"LC_ALL"}, messages{"LC_MESSAGES"}, lang{"LANG"};
  // LC_ALL and LC_MESSAGES go before LANG, so a value left over from the machine running the test
  // would hide de_AT.
  all.unset();
  messages.unset();
  lang.set("de_AT.UTF-8");
  auto setup = readCompileSettings(path);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->defaults.surname, "Evans");
  EXPECT_EQ(setup->defaults.shortTitle, "The Long Road");
  EXPECT_EQ(setup->defaults.language, "de-AT");
  EXPECT_EQ(setup->defaults.font, "Courier Prime");

  CompileSettings mine;
  mine.surname = "Eliot";
  // A space counts as blank, so withDefaults puts # in its place, while the surname that was given
  // stays.
  mine.sceneBreak = " ";
  CompileSettings settled = withDefaults(mine, setup->defaults);
  EXPECT_EQ(settled.surname, "Eliot");
  EXPECT_EQ(settled.shortTitle, "The Long Road");
  EXPECT_EQ(settled.sceneBreak, "#");
}

TEST(CompileLocale, LanguageAndPaperFromTheLocaleName) {
  struct Case {
    const char* locale;
    const char* language;
    Paper paper;
  };
  // The encoding after the dot and the modifier after the @ are dropped, and the underscore
  // becomes a hyphen. The US, Canada and Mexico get Letter; the other rows, with or without a
  // country, get A4.
  const Case cases[] = {
      {"", "en", Paper::A4},
      {"C", "en", Paper::A4},
      {"POSIX", "en", Paper::A4},
      {"C.UTF-8", "en", Paper::A4},
      {"en_GB.UTF-8", "en-GB", Paper::A4},
      {"en_US.UTF-8", "en-US", Paper::Letter},
      {"fr_CA", "fr-CA", Paper::Letter},
      {"es_MX.utf8", "es-MX", Paper::Letter},
      {"es_ES@euro", "es-ES", Paper::A4},
      {"de", "de", Paper::A4},
      {"sr_RS@latin", "sr-RS", Paper::A4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(languageOfLocale(c.locale), c.language);
    EXPECT_EQ(paperOfLocale(c.locale), c.paper);
  }
}

TEST(CompileLocale, TheFirstVariableSetDecides) {
  test::ScopedEnv all{"LC_ALL"}, messages{"LC_MESSAGES"}, lang{"LANG"}, paper{"LC_PAPER"};
  all.unset();
  messages.set("fr_FR.UTF-8");
  lang.set("en_US.UTF-8");
  paper.unset();
  EXPECT_EQ(localeFromEnvironment().messages, "fr_FR.UTF-8");
  // LANG is en_US here, yet the paper locale stays empty: it does not fall back to LANG as the
  // messages locale does.
  EXPECT_EQ(localeFromEnvironment().paper, "");  // unset: A4
  paper.set("en_CA.UTF-8");
  EXPECT_EQ(localeFromEnvironment().paper, "en_CA.UTF-8");
  all.set("ja_JP.UTF-8");
  EXPECT_EQ(localeFromEnvironment().messages, "ja_JP.UTF-8");
  EXPECT_EQ(localeFromEnvironment().paper, "ja_JP.UTF-8");
}

TEST(CompileDefaults, SurnameAndShortTitle) {
  struct Case {
    const char* text;
    const char* surname;
    const char* shortTitle;
  };
  // The surname is the last word and the short title the first three, joined by single spaces.
  // Tabs, repeated spaces and the no-break space all part words, so Le and Guin count as two.
  const Case cases[] = {
      {"", "", ""},
      {"Plato", "Plato", "Plato"},
      {"A  Tale of\tTwo Cities", "Cities", "A Tale of"},
      {"Ursula K. Le\u00A0Guin", "Guin", "Ursula K. Le"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(surnameOf(c.text), c.surname);
    EXPECT_EQ(shortTitleOf(c.text), c.shortTitle);
  }
}

}  // namespace
}  // namespace oak::compile
