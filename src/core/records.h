#pragma once
// The records that cross the service surface, with their JSON keys in
// declaration order, and their strict decoders (a wrong type is an error,
// a missing key leaves the zero value).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace oak {

using Json = nlohmann::ordered_json;

struct FocusSettings {
  bool dimSentences = true;
  bool typewriter = true;
  bool dimTitle = true;
  bool hideWordCount = true;
  bool dimSentencesAlways = false;
  bool typewriterAlways = false;
  bool dimTitleAlways = false;
  bool hideWordCountAlways = false;
  bool operator==(const FocusSettings&) const = default;
};

struct ProjectMeta {
  std::string name;
  std::string author;
  std::string description;
  std::int64_t wordCountGoal = 0;
  std::int64_t dailyWordGoal = 0;
  std::string createdAt;
  std::string updatedAt;
  std::optional<FocusSettings> focus;
  std::string manuscriptFormat;
  bool operator==(const ProjectMeta&) const = default;
};

struct Project {
  std::string path;
  ProjectMeta meta;
};

struct ChapterInfo {
  std::string filename;
  std::string title;
  std::int64_t wordCount = 0;
  bool operator==(const ChapterInfo&) const = default;
};

struct ManuscriptPart {
  std::string id;
  std::string label;
  std::string before;
  bool operator==(const ManuscriptPart&) const = default;
};

struct TrashItem {
  std::string id;
  std::string kind;
  std::string filename;
  std::string title;
  std::string deletedAt;
  std::string projectPath;
  std::string stored;
  bool operator==(const TrashItem&) const = default;
};

struct RestoreResult {
  std::string kind;
  std::string filename;
  std::string content;
};

struct GitState {
  bool isRepo = false;
  std::string branch;
  bool hasRemote = false;
  std::string remoteUrl;
  bool dirty = false;
  std::int64_t changeCount = 0;
  std::int64_t ahead = 0;
  std::int64_t behind = 0;
  bool signedIn = false;
  std::string githubUser;
};

struct GitCommitInfo {
  std::string hash;
  std::string date;
  std::string message;
};

struct GitHubAccount {
  bool signedIn = false;
  std::string login;
};

struct GitHubLogin {
  std::string userCode;
  std::string verificationUri;
  std::string deviceCode;
  std::int64_t interval = 0;
};

struct GitHubRepo {
  std::string name;
  std::string fullName;
  bool isPrivate = false;
  std::string cloneUrl;
  std::string updatedAt;
};

struct TipProduct {
  std::string id;
  std::string title;
  std::string price;
};

void to_json(Json& j, const FocusSettings& v);
void to_json(Json& j, const ProjectMeta& v);
void to_json(Json& j, const Project& v);
void to_json(Json& j, const ChapterInfo& v);
void to_json(Json& j, const ManuscriptPart& v);
void to_json(Json& j, const TrashItem& v);
void to_json(Json& j, const RestoreResult& v);
void to_json(Json& j, const GitState& v);
void to_json(Json& j, const GitCommitInfo& v);
void to_json(Json& j, const GitHubAccount& v);
void to_json(Json& j, const GitHubLogin& v);
void to_json(Json& j, const GitHubRepo& v);
void to_json(Json& j, const TipProduct& v);

// Decoders: unknown keys ignored, missing keys zero (focus keys: their
// defaults), null treated as missing, a value of the wrong type an error
// naming the field.
Result<FocusSettings> decodeFocusSettings(const Json& j);
Result<ProjectMeta> decodeProjectMeta(const Json& j);
Result<ManuscriptPart> decodeManuscriptPart(const Json& j);
Result<TrashItem> decodeTrashItem(const Json& j);

// Field readers shared by the decoders of other modules.
Status readField(const Json& object, const char* key, std::string& out);
Status readField(const Json& object, const char* key, std::int64_t& out);
Status readField(const Json& object, const char* key, bool& out);

}  // namespace oak
