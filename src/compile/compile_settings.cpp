/*
 * Keeps the compile choices in two JSON files: each book's settings in its own compile.json, and
 * one contact block for all books in the app's config folder. Reading these files is lenient, with
 * a missing or mistyped member leaving the default in place, while decoding a record sent by a
 * caller is strict and fails with a message. Blank settings are stored blank; the values to stand
 * in for them are worked out afresh from metadata, preset and locale, so they follow a later
 * change of title or author.
 */
#include "compile/compile_settings.h"

#include <glib.h>

#include <array>
#include <cstdlib>

#include "core/json.h"
#include "core/text.h"
#include "store/book_files.h"
#include "store/folder_grants.h"
#include "store/project.h"

namespace oak::compile {

namespace {

constexpr std::array kFormats{"docx", "odt", "epub", "pdf"};
constexpr std::array kPresets{"manuscript", "book"};
// Territories whose paper is US Letter.
constexpr std::array kLetterTerritories{"US", "CA", "MX", "CL", "CO", "CR", "GT",
                                        "NI", "PA", "PR", "SV", "VE", "BO", "PH"};

// The match is exact and case-sensitive: "PDF" is not "pdf".
template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<const char*, N>& names) {
  for (const char* name : names) {
    if (value == name) return true;
  }
  return false;
}

BookPath compileFile(const fs::path& project) { return bookRoot(project) / "compile.json"; }

// A file's object, or an empty one for a missing, unreadable or damaged file.
Json objectOf(const Result<std::string>& text) {
  if (!text) return Json::object();
  auto parsed = parseJSON(*text);
  return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

// Takes the member only when it has the type of `out`.
template <class T>
void take(const Json& object, const char* key, T& out) {
  auto member = object.find(key);
  if (member == object.end()) return;
  // A compile-time choice, because assigning a string to a bool would not compile.
  if constexpr (std::is_same_v<T, bool>) {
    if (member->is_boolean()) out = member->get<bool>();
  } else {
    if (member->is_string()) out = member->get<std::string>();
  }
}

void takeAddress(const Json& object, std::vector<std::string>& out) {
  auto member = object.find("addressLines");
  if (member == object.end() || !member->is_array()) return;
  // Cleared only once the member is known to be a list, so a mistyped one leaves the lines alone.
  // Entries that are not text are skipped: ["1 Elm Road", 5, "Town"] gives two lines.
  out.clear();
  for (const Json& line : *member) {
    if (line.is_string()) out.push_back(line.get<std::string>());
  }
}

CompileSettings settingsFrom(const Json& object) {
  CompileSettings settings;
  const CompileSettings fallback;
  take(object, "format", settings.format);
  take(object, "preset", settings.preset);
  take(object, "titlePage", settings.titlePage);
  take(object, "sceneBreak", settings.sceneBreak);
  take(object, "font", settings.font);
  take(object, "surname", settings.surname);
  take(object, "shortTitle", settings.shortTitle);
  take(object, "language", settings.language);
  take(object, "identifier", settings.identifier);
  // A file may name a format or preset this build does not know, such as "rtf"; it then falls back
  // to the default instead of failing the read.
  if (!isOneOf(settings.format, kFormats)) settings.format = fallback.format;
  if (!isOneOf(settings.preset, kPresets)) settings.preset = fallback.preset;
  return settings;
}

Contact contactFrom(const Json& object) {
  Contact contact;
  take(object, "realName", contact.realName);
  takeAddress(object, contact.addressLines);
  take(object, "email", contact.email);
  take(object, "phone", contact.phone);
  return contact;
}

Result<fs::path> contactPath() {
  auto folder = appConfigFolder();
  if (!folder) return fail(folder.error());
  return *folder / "compile-contact.json";
}

std::string newIdentifier() {
  std::unique_ptr<gchar, decltype(&g_free)> uuid(g_uuid_string_random(), &g_free);
  return std::string("urn:uuid:") + uuid.get();
}

// The words of a text split at white space.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  text = trimSpace(text);
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !isAsciiSpace(static_cast<unsigned char>(text[end])) &&
           wideSpaceLength(text, end) == 0) {
      ++end;
    }
    words.push_back(text.substr(0, end));
    text = trimSpace(text.substr(end));
  }
  return words;
}

const char* firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the next name gets its turn.
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

void to_json(Json& j, const CompileSettings& v) {
  j = Json{{"format", v.format},         {"preset", v.preset},     {"titlePage", v.titlePage},
           {"sceneBreak", v.sceneBreak}, {"font", v.font},         {"surname", v.surname},
           {"shortTitle", v.shortTitle}, {"language", v.language}, {"identifier", v.identifier}};
}

void to_json(Json& j, const Contact& v) {
  j = Json{{"realName", v.realName},
           {"addressLines", v.addressLines},
           {"email", v.email},
           {"phone", v.phone}};
}

void to_json(Json& j, const CompileSetup& v) {
  j = Json{{"settings", v.settings}, {"contact", v.contact}, {"defaults", v.defaults}};
}

Result<CompileSettings> decodeCompileSettings(const Json& j) {
  if (!j.is_object()) return fail("expected the compile settings as a record");
  CompileSettings s;
  // Pairs each key with a pointer to its field, so the text members share one check; the first
  // that does not read ends the decoding.
  for (auto [key, field] :
       {std::pair{"format", &s.format}, std::pair{"preset", &s.preset},
        std::pair{"sceneBreak", &s.sceneBreak}, std::pair{"font", &s.font},
        std::pair{"surname", &s.surname}, std::pair{"shortTitle", &s.shortTitle},
        std::pair{"language", &s.language}, std::pair{"identifier", &s.identifier}}) {
    if (auto read = readField(j, key, *field); !read) return fail(read.error());
  }
  if (auto read = readField(j, "titlePage", s.titlePage); !read) return fail(read.error());
  // Unlike settingsFrom, this refuses an unknown name, so the caller hears of it instead of
  // getting another format than it asked for.
  if (!isOneOf(s.format, kFormats)) return fail("unknown compile format " + quote(s.format));
  if (!isOneOf(s.preset, kPresets)) return fail("unknown compile preset " + quote(s.preset));
  return s;
}

Result<Contact> decodeContact(const Json& j) {
  if (!j.is_object()) return fail("expected the contact block as a record");
  Contact c;
  for (auto [key, field] : {std::pair{"realName", &c.realName}, std::pair{"email", &c.email},
                            std::pair{"phone", &c.phone}}) {
    if (auto read = readField(j, key, *field); !read) return fail(read.error());
  }
  auto lines = j.find("addressLines");
  // A missing or null list is a contact without address lines. Any other value must be a list of
  // texts, and one wrong entry refuses the whole record.
  if (lines == j.end() || lines->is_null()) return c;
  if (!lines->is_array()) return fail("expected the address lines as a list");
  for (const Json& line : *lines) {
    if (!line.is_string()) return fail("expected the address lines as texts");
    c.addressLines.push_back(line.get<std::string>());
  }
  return c;
}

// Has no way to fail: a missing or damaged file reads as the default settings, so callers cannot
// tell it from a file that holds just those.
CompileSettings readCompileFile(const fs::path& project) {
  return settingsFrom(objectOf(readBookFile(compileFile(project))));
}

Status writeCompileFile(const fs::path& project, CompileSettings settings) {
  // Only an empty identifier is replaced, and only in this copy. A caller that needs the new one
  // must read the file again.
  if (settings.identifier.empty()) settings.identifier = newIdentifier();
  Json file = Json{{"version", 1}};
  // The settings are merged in beside the version number; they have no member of that name, so it
  // stays as set.
  file.update(Json(settings));
  return writeBookFile(compileFile(project), encodeJSON(file));
}

Contact readContact() {
  auto path = contactPath();
  // Without a config folder the contact is simply blank, so a compile can go on. writeContact
  // reports the same case as an error, because there something would be lost.
  if (!path) return {};
  return contactFrom(objectOf(readFile(*path)));
}

Status writeContact(const Contact& contact) {
  auto path = contactPath();
  if (!path) return fail(path.error());
  // The config folder may not exist before the first save.
  if (auto made = makeFolders(path->parent_path()); !made) return made;
  Json file = Json{{"version", 1}};
  file.update(Json(contact));
  return writeJSON(*path, file);
}

LocaleNames localeFromEnvironment() {
  // LC_ALL comes first in both lists and overrides the rest. Language and paper are looked up
  // separately, so LANG=de_DE with LC_PAPER=en_US gives "de-DE" on Letter paper.
  return {firstSet({"LC_ALL", "LC_MESSAGES", "LANG"}), firstSet({"LC_ALL", "LC_PAPER"})};
}

// "en_US.UTF-8" loses its suffix and becomes "en-US", and "de" stays "de". An empty name,
// "C.UTF-8" and "POSIX" name no language and give "en".
std::string languageOfLocale(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  auto [language, territory] = [&] {
    std::size_t cut = name.find('_');
    if (cut == std::string_view::npos) return std::pair{name, std::string_view{}};
    return std::pair{name.substr(0, cut), name.substr(cut + 1)};
  }();
  if (language.empty() || language == "C" || language == "POSIX") return "en";
  std::string tag(language);
  if (!territory.empty()) tag += "-" + std::string(territory);
  return tag;
}

Paper paperOfLocale(std::string_view name) {
  // The suffix has to go first: "US.UTF-8" would match no territory. "en_US.UTF-8" gives Letter
  // and "de_DE" A4, as does a name without a territory.
  name = name.substr(0, name.find_first_of(".@"));
  std::size_t cut = name.find('_');
  if (cut == std::string_view::npos) return Paper::A4;
  return isOneOf(name.substr(cut + 1), kLetterTerritories) ? Paper::Letter : Paper::A4;
}

// The last word is only a guess at the surname: "A. B. Crane" gives "Crane". A surname in the
// settings takes its place.
std::string surnameOf(std::string_view author) {
  auto words = wordsOf(author);
  return words.empty() ? std::string() : std::string(words.back());
}

// Takes up to three words joined by single spaces: "The Long Way Home" becomes "The Long Way".
std::string shortTitleOf(std::string_view title) {
  auto words = wordsOf(title);
  std::string out;
  for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

std::string presetFont(std::string_view preset) {
  return preset == "book" ? "Liberation Serif" : "Courier Prime";
}

// Format, preset and identifier are copied from the settings, as nothing can be derived for them.
// An empty identifier therefore stays empty through withDefaults, and the compile can tell that it
// must fetch or make one. The title page and scene break keep their initial values.
CompileSettings defaultsFor(const ProjectMeta& meta, const CompileSettings& settings,
                            const LocaleNames& locale) {
  CompileSettings defaults;
  defaults.format = settings.format;
  defaults.preset = settings.preset;
  defaults.font = presetFont(settings.preset);
  defaults.surname = surnameOf(meta.author);
  defaults.shortTitle = shortTitleOf(meta.name);
  defaults.language = languageOfLocale(locale.messages);
  defaults.identifier = settings.identifier;
  return defaults;
}

// A field of nothing but spaces counts as blank and is replaced. Format, preset and title page are
// left as the settings have them.
CompileSettings withDefaults(const CompileSettings& settings, const CompileSettings& defaults) {
  CompileSettings out = settings;
  for (auto [field, fallback] :
       {std::pair{&out.sceneBreak, &defaults.sceneBreak}, std::pair{&out.font, &defaults.font},
        std::pair{&out.surname, &defaults.surname},
        std::pair{&out.shortTitle, &defaults.shortTitle},
        std::pair{&out.language, &defaults.language},
        std::pair{&out.identifier, &defaults.identifier}}) {
    if (trimSpace(*field).empty()) *field = *fallback;
  }
  return out;
}

// Settings and defaults are returned side by side and unmerged, so a caller can tell a stored
// choice from a derived one.
Result<CompileSetup> readCompileSettings(const std::string& path) {
  auto meta = readProjectMeta(path);
  if (!meta) return fail(meta.error());
  CompileSetup setup;
  setup.settings = readCompileFile(path);
  setup.contact = readContact();
  setup.defaults = defaultsFor(*meta, setup.settings, localeFromEnvironment());
  return setup;
}

Result<CompileSetup> writeCompileSettings(const std::string& path, const CompileSettings& settings,
                                          const Contact& contact) {
  CompileSettings kept = settings;
  // A caller that sends no identifier must not change the book's: without this line
  // writeCompileFile would make a new one on each such save.
  if (kept.identifier.empty()) kept.identifier = readCompileFile(path).identifier;
  if (auto written = writeCompileFile(path, kept); !written) return fail(written.error());
  // The two files are written one after the other, so when this one fails the settings are already
  // saved.
  if (auto written = writeContact(contact); !written) return fail(written.error());
  // Read back from disk so that the answer carries an identifier made during the save.
  return readCompileSettings(path);
}

}  // namespace oak::compile
