/*
 * Converts the records to and from JSON. Each decoder first insists on an object, then reads field
 * by field through the readField overloads, where the type of `out` decides which JSON type is
 * accepted, and stops at the first field that fails. The to_json overloads are the ones nlohmann's
 * library finds when a record is put into a Json value, so nested records are written by their own
 * overload.
 */
#include "core/records.h"

#include <cmath>

namespace oak {

namespace {

const char* typeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::null: return "null";
    // Signed, unsigned and floating numbers are separate types in the library and all land here.
    default: return "a number";
  }
}

// For a number under "name" the message reads "cannot use a number as a text for the field",
// followed by the quoted key.
Error wrongType(const Json& value, const char* key, const char* wanted) {
  return Error{std::string("cannot use ") + typeName(value) + " as " + wanted + " for the field " +
                   quote(key),
               {}};
}

// Present and not null: the field is taken; otherwise it stays at zero.
const Json* member(const Json& object, const char* key) {
  // The result points into `object`, so it is valid only while that value lives unchanged. On a
  // value that is not an object, find() gives end(), and every key then counts as missing.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

Status readField(const Json& object, const char* key, std::string& out) {
  const Json* v = member(object, key);
  // `out` is left as the caller set it, which is how a record keeps its member defaults for
  // missing and null keys.
  if (!v) return {};
  if (!v->is_string()) return fail(wrongType(*v, key, "a text"));
  out = v->get<std::string>();
  return {};
}

Status readField(const Json& object, const char* key, std::int64_t& out) {
  const Json* v = member(object, key);
  if (!v) return {};
  if (v->is_number_integer()) {
    out = v->get<std::int64_t>();
    return {};
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Whole numbers written as floats are accepted: 1200.0 or 1.2e3 reads as 1200, while 12.5 is
    // refused. The bound lies just under 2^63, about 9.22e18, so the cast cannot overflow.
    if (std::trunc(d) == d && std::abs(d) < 9.2e18) {
      out = static_cast<std::int64_t>(d);
      return {};
    }
  }
  return fail(wrongType(*v, key, "an integer"));
}

Status readField(const Json& object, const char* key, bool& out) {
  const Json* v = member(object, key);
  if (!v) return {};
  if (!v->is_boolean()) return fail(wrongType(*v, key, "a boolean"));
  out = v->get<bool>();
  return {};
}

namespace {

// Without this check an array or a string would find no keys and decode quietly into a record of
// defaults.
Status expectObject(const Json& j, const char* record) {
  if (j.is_object()) return {};
  return fail(Error{std::string("cannot use ") + typeName(j) + " as " + record, {}});
}

}  // namespace

// The field name serves as both the struct member and the JSON key, so renaming a member changes
// the key that is read, and to_json must be changed to match. Expects `j` and `v` in scope and
// returns from the enclosing decoder on failure.
#define OAK_READ(field)                                              \
  if (auto s = readField(j, #field, v.field); !s) return fail(s.error())

Result<FocusSettings> decodeFocusSettings(const Json& j) {
  if (auto s = expectObject(j, "the focus settings"); !s) return fail(s.error());
  // Starts from the struct's defaults, some of them true: an empty object gives dimSentences true
  // and dimSentencesAlways false.
  FocusSettings v;
  OAK_READ(dimSentences);
  OAK_READ(typewriter);
  OAK_READ(dimTitle);
  OAK_READ(hideWordCount);
  OAK_READ(dimSentencesAlways);
  OAK_READ(typewriterAlways);
  OAK_READ(dimTitleAlways);
  OAK_READ(hideWordCountAlways);
  return v;
}

Result<ProjectMeta> decodeProjectMeta(const Json& j) {
  if (auto s = expectObject(j, "project metadata"); !s) return fail(s.error());
  ProjectMeta v;
  OAK_READ(name);
  OAK_READ(author);
  OAK_READ(description);
  OAK_READ(wordCountGoal);
  OAK_READ(dailyWordGoal);
  OAK_READ(createdAt);
  OAK_READ(updatedAt);
  // A missing or null focus leaves the optional empty, while an empty object sets it to the
  // default settings. An error inside is passed up unchanged, so it names the inner field without
  // mentioning "focus".
  if (const Json* focus = member(j, "focus")) {
    auto decoded = decodeFocusSettings(*focus);
    if (!decoded) return fail(decoded.error());
    v.focus = *decoded;
  }
  OAK_READ(manuscriptFormat);
  return v;
}

// No field is required: an empty object decodes to a part of empty strings, so a caller that needs
// an id has to check for it.
Result<ManuscriptPart> decodeManuscriptPart(const Json& j) {
  if (auto s = expectObject(j, "a part"); !s) return fail(s.error());
  ManuscriptPart v;
  OAK_READ(id);
  OAK_READ(label);
  OAK_READ(before);
  return v;
}

Result<TrashItem> decodeTrashItem(const Json& j) {
  if (auto s = expectObject(j, "a trash entry"); !s) return fail(s.error());
  TrashItem v;
  OAK_READ(id);
  OAK_READ(kind);
  OAK_READ(filename);
  OAK_READ(title);
  OAK_READ(deletedAt);
  OAK_READ(projectPath);
  OAK_READ(stored);
  return v;
}

#undef OAK_READ

void to_json(Json& j, const FocusSettings& v) {
  // nlohmann turns a list made up of pairs that start with a string into an object, and the
  // ordered Json type keeps the keys in the order written.
  j = Json{{"dimSentences", v.dimSentences},
           {"typewriter", v.typewriter},
           {"dimTitle", v.dimTitle},
           {"hideWordCount", v.hideWordCount},
           {"dimSentencesAlways", v.dimSentencesAlways},
           {"typewriterAlways", v.typewriterAlways},
           {"dimTitleAlways", v.dimTitleAlways},
           {"hideWordCountAlways", v.hideWordCountAlways}};
}

void to_json(Json& j, const ProjectMeta& v) {
  // Filled key by key because focus is written only when set. An absent key decodes back to an
  // empty optional, so the difference between no settings and default ones survives a round trip.
  j = Json::object();
  j["name"] = v.name;
  j["author"] = v.author;
  j["description"] = v.description;
  j["wordCountGoal"] = v.wordCountGoal;
  j["dailyWordGoal"] = v.dailyWordGoal;
  j["createdAt"] = v.createdAt;
  j["updatedAt"] = v.updatedAt;
  if (v.focus) j["focus"] = *v.focus;
  j["manuscriptFormat"] = v.manuscriptFormat;
}

void to_json(Json& j, const Project& v) { j = Json{{"path", v.path}, {"meta", v.meta}}; }

void to_json(Json& j, const ChapterInfo& v) {
  j = Json{{"filename", v.filename}, {"title", v.title}, {"wordCount", v.wordCount}};
}

void to_json(Json& j, const ManuscriptPart& v) {
  j = Json{{"id", v.id}, {"label", v.label}, {"before", v.before}};
}

// These keys are the member names decodeTrashItem reads, so a written entry decodes to an equal
// one.
void to_json(Json& j, const TrashItem& v) {
  j = Json{{"id", v.id},           {"kind", v.kind},
           {"filename", v.filename}, {"title", v.title},
           {"deletedAt", v.deletedAt}, {"projectPath", v.projectPath},
           {"stored", v.stored}};
}

void to_json(Json& j, const RestoreResult& v) {
  j = Json{{"kind", v.kind}, {"filename", v.filename}, {"content", v.content}};
}

void to_json(Json& j, const GitState& v) {
  j = Json{{"isRepo", v.isRepo},
           {"branch", v.branch},
           {"hasRemote", v.hasRemote},
           {"remoteUrl", v.remoteUrl},
           {"dirty", v.dirty},
           {"changeCount", v.changeCount},
           {"ahead", v.ahead},
           {"behind", v.behind},
           {"signedIn", v.signedIn},
           {"githubUser", v.githubUser}};
}

void to_json(Json& j, const GitCommitInfo& v) {
  j = Json{{"hash", v.hash}, {"date", v.date}, {"message", v.message}};
}

void to_json(Json& j, const GitHubAccount& v) {
  j = Json{{"signedIn", v.signedIn}, {"login", v.login}};
}

void to_json(Json& j, const GitHubLogin& v) {
  j = Json{{"userCode", v.userCode},
           {"verificationUri", v.verificationUri},
           {"deviceCode", v.deviceCode},
           {"interval", v.interval}};
}

void to_json(Json& j, const GitHubRepo& v) {
  j = Json{{"name", v.name},
           {"fullName", v.fullName},
           {"private", v.isPrivate},
           {"cloneUrl", v.cloneUrl},
           {"updatedAt", v.updatedAt}};
}

void to_json(Json& j, const TipProduct& v) {
  j = Json{{"id", v.id}, {"title", v.title}, {"price", v.price}};
}

}  // namespace oak
