#pragma once
// The compile's settings: compile.json at the book's top level, travelling
// with the book, and the writer's contact block, which is personal and so
// kept in the application's own settings, never in the book.
#include <string>
#include <string_view>

#include "compile/compiled_book.h"
#include "core/records.h"
#include "store/files.h"

namespace oak::compile {

// A blank text field means "the default", worked out when compiling, so a
// renamed author or title is followed.
struct CompileSettings {
  std::string format = "docx";        // "docx", "odt", "epub" or "pdf"
  std::string preset = "manuscript";  // "manuscript" or "book"
  bool titlePage = true;
  std::string sceneBreak = "#";
  std::string font;
  std::string surname;
  std::string shortTitle;
  std::string language;    // BCP 47
  std::string identifier;  // "urn:uuid:…", made once and then kept
  bool operator==(const CompileSettings&) const = default;
};

// What the Compile panel reads: the book's settings, the contact block, and
// what each blank field stands for in this book.
struct CompileSetup {
  CompileSettings settings;
  Contact contact;
  CompileSettings defaults;
};

void to_json(Json& j, const CompileSettings& v);
void to_json(Json& j, const Contact& v);
void to_json(Json& j, const CompileSetup& v);
// Strict, as every record from the page: a wrong type is an error.
Result<CompileSettings> decodeCompileSettings(const Json& j);
Result<Contact> decodeContact(const Json& j);

// compile.json read leniently: a missing or damaged file, an unknown key or
// a field of the wrong type or value gives the default for it.
CompileSettings readCompileFile(const fs::path& project);
// Makes the identifier when the settings have none.
Status writeCompileFile(const fs::path& project, CompileSettings settings);

// <configuration folder>/com.oakscribe/compile-contact.json; read the same
// lenient way, empty when missing.
Contact readContact();
Status writeContact(const Contact& contact);

// What blank fields stand for, from the book's metadata and the locale.
struct LocaleNames {
  std::string messages;  // the first set of LC_ALL, LC_MESSAGES, LANG
  std::string paper;     // the first set of LC_ALL, LC_PAPER
};
LocaleNames localeFromEnvironment();
// "en_GB.UTF-8" -> "en-GB"; "en" for none, "C" or "POSIX".
std::string languageOfLocale(std::string_view name);
// Letter where the locale's territory uses it, else (and when unset) A4.
Paper paperOfLocale(std::string_view name);
std::string surnameOf(std::string_view author);
std::string shortTitleOf(std::string_view title);
CompileSettings defaultsFor(const ProjectMeta& meta, const CompileSettings& settings,
                            const LocaleNames& locale);
// The settings with every blank field given its default.
CompileSettings withDefaults(const CompileSettings& settings, const CompileSettings& defaults);

// The fonts each preset asks for, first choice first.
std::string presetFont(std::string_view preset);

Result<CompileSetup> readCompileSettings(const std::string& path);
Result<CompileSetup> writeCompileSettings(const std::string& path, const CompileSettings& settings,
                                          const Contact& contact);

}  // namespace oak::compile
