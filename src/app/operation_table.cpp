#include "app/operation_table.h"

#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "store/book_files.h"
#include "store/project.h"

namespace oak {

namespace {

template <class T>
struct Decoder;

template <>
struct Decoder<std::string> {
  static Result<std::string> decode(const Json& j) {
    if (!j.is_string()) return fail("expected a text");
    return j.get<std::string>();
  }
};

template <>
struct Decoder<std::int64_t> {
  static Result<std::int64_t> decode(const Json& j) {
    Json wrapper = {{"value", j}};
    std::int64_t out = 0;
    if (!readField(wrapper, "value", out)) return fail("expected an integer");
    return out;
  }
};

template <>
struct Decoder<bool> {
  static Result<bool> decode(const Json& j) {
    if (j.is_null()) return false;
    if (!j.is_boolean()) return fail("expected a boolean");
    return j.get<bool>();
  }
};

template <>
struct Decoder<ProjectMeta> {
  static Result<ProjectMeta> decode(const Json& j) {
    if (j.is_null()) return ProjectMeta{};
    return decodeProjectMeta(j);
  }
};

template <class T>
struct Decoder<std::vector<T>> {
  static Result<std::vector<T>> decode(const Json& j) {
    std::vector<T> out;
    if (j.is_null()) return out;
    if (!j.is_array()) return fail("expected a list");
    for (const Json& item : j) {
      auto decoded = decodeItem(item);
      if (!decoded) return fail(decoded.error());
      out.push_back(std::move(*decoded));
    }
    return out;
  }

 private:
  static Result<T> decodeItem(const Json& j) {
    if constexpr (std::is_same_v<T, ManuscriptPart>) {
      return decodeManuscriptPart(j);
    } else {
      if (j.is_null()) return fail("expected a text, not null");
      return Decoder<T>::decode(j);
    }
  }
};

template <class T>
Json encode(const T& value) {
  return Json(value);
}

template <class T>
Json encode(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

template <class T>
Json encode(const std::vector<T>& values) {
  Json out = Json::array();  // never null, even when empty
  for (const T& v : values) out.push_back(Json(v));
  return out;
}

CallOutcome badArguments(std::string why) {
  return {CallStatus::badArguments, nullptr, std::move(why)};
}

template <class R, class... Params, std::size_t... I>
CallOutcome invoke(App& app, Result<R> (App::*method)(Params...), const Json& args,
                   std::index_sequence<I...>) {
  std::tuple<std::decay_t<Params>...> values;
  std::string problem;
  [[maybe_unused]] auto decodeOne = [&](auto index, auto& slot) {
    if (!problem.empty()) return;
    using T = std::decay_t<decltype(slot)>;
    auto decoded = Decoder<T>::decode(args[index]);
    if (decoded) {
      slot = std::move(*decoded);
    } else {
      problem = "argument " + std::to_string(index + 1) + ": " + decoded.error().message;
    }
  };
  (decodeOne(I, std::get<I>(values)), ...);
  if (!problem.empty()) return badArguments(problem);

  auto result = (app.*method)(std::get<I>(values)...);
  if (!result) return {CallStatus::failed, nullptr, result.error().message};
  if constexpr (std::is_void_v<R>) {
    return {CallStatus::ok, nullptr, {}};
  } else {
    return {CallStatus::ok, encode(*result), {}};
  }
}

template <class R, class... Params>
OperationTable::Handler bind(App& app, Result<R> (App::*method)(Params...)) {
  return [&app, method](const Json& args) -> CallOutcome {
    if (!args.is_array()) return badArguments("the arguments must be a JSON array");
    if (args.size() != sizeof...(Params)) {
      return badArguments("expected " + std::to_string(sizeof...(Params)) + " arguments, got " +
                          std::to_string(args.size()));
    }
    try {
      return invoke(app, method, args, std::index_sequence_for<Params...>{});
    } catch (const std::exception& e) {
      // A fault inside an operation must not take the whole program down.
      return {CallStatus::failed, nullptr, e.what()};
    }
  };
}

}  // namespace

OperationTable::OperationTable(App& app) {
#define OAK_OP(name) handlers_.emplace(#name, bind(app, &App::name))
  OAK_OP(CreateProject);
  OAK_OP(OpenProject);
  OAK_OP(LoadProject);
  OAK_OP(SaveProjectMeta);
  OAK_OP(SetManuscriptFormat);
  OAK_OP(ExportManuscript);
  OAK_OP(ListChapters);
  OAK_OP(ReadChapter);
  OAK_OP(WriteChapter);
  OAK_OP(ListScenes);
  OAK_OP(ReadScene);
  OAK_OP(WriteScene);
  OAK_OP(SetManuscriptOrder);
  OAK_OP(ListParts);
  OAK_OP(SetParts);
  OAK_OP(PromoteSceneToChapter);
  OAK_OP(ReadOutline);
  OAK_OP(WriteOutline);
  OAK_OP(ReadNoteBoard);
  OAK_OP(WriteNoteBoard);
  OAK_OP(ListCharacters);
  OAK_OP(ReadCharacter);
  OAK_OP(WriteCharacter);
  OAK_OP(ListCodexEntries);
  OAK_OP(ListEntryFields);
  OAK_OP(ReadCodexEntry);
  OAK_OP(WriteCodexEntry);
  OAK_OP(ReadWorldFile);
  OAK_OP(WriteWorldFile);
  OAK_OP(ReadAtlas);
  OAK_OP(WriteAtlas);
  OAK_OP(ImportMapImage);
  OAK_OP(ImportNotesText);
  OAK_OP(DeleteChapter);
  OAK_OP(DeleteScene);
  OAK_OP(DeleteCharacter);
  OAK_OP(DeleteCodexEntry);
  OAK_OP(DeleteItem);
  OAK_OP(ListTrash);
  OAK_OP(RestoreTrashItem);
  OAK_OP(ReadTrashItem);
  OAK_OP(DiscardTrashItem);
  OAK_OP(EmptyTrash);
  OAK_OP(GitStatus);
  OAK_OP(GitInit);
  OAK_OP(GitCommit);
  OAK_OP(GitLog);
  OAK_OP(GitSetRemote);
  OAK_OP(GitPush);
  OAK_OP(GitPull);
  OAK_OP(GitClone);
  OAK_OP(GitHubStartLogin);
  OAK_OP(GitHubFinishLogin);
  OAK_OP(GitHubStatus);
  OAK_OP(GitHubListRepos);
  OAK_OP(GitCreateRepo);
  OAK_OP(OpenURL);
  OAK_OP(SupportURL);
  OAK_OP(TipProducts);
  OAK_OP(Tip);
#undef OAK_OP
}

namespace {

// Operations that name no project folder.
const std::set<std::string, std::less<>> kWithoutBook = {
    "CreateProject", "OpenProject",     "GitClone", "GitHubStartLogin", "GitHubFinishLogin",
    "GitHubStatus",  "GitHubListRepos", "OpenURL",  "SupportURL",       "TipProducts",
    "Tip",           "ImportNotesText",
};

// A refused folder still gets the wrapper the operation puts around its own
// failures.
Error asFailureOf(const std::string& name, const Error& refused) {
  if (name == "LoadProject") return loadFailure(refused);
  if (name == "SaveProjectMeta") return saveFailure(refused);
  return refused;
}

// Every other operation works on a book: its first argument is the absolute
// path of a folder holding project.json. LoadProject, whose job is to find
// out whether a folder holds one, says so itself.
std::optional<CallOutcome> refuseNonBook(const std::string& name, const Json& arguments) {
  if (kWithoutBook.contains(name) || !arguments.is_array() || arguments.empty() ||
      !arguments[0].is_string()) {
    return std::nullopt;  // the operation's own argument check answers
  }
  const std::string path = arguments[0].get<std::string>();
  if (!fs::path(path).is_absolute()) {
    return badArguments("argument 1: expected the absolute path of a project folder, got " +
                        quote(path));
  }
  Status checked = name == "LoadProject" ? checkFolderPath(path) : checkBookPath(path);
  if (!checked) {
    return CallOutcome{CallStatus::failed, nullptr, asFailureOf(name, checked.error()).message};
  }
  return std::nullopt;
}

}  // namespace

CallOutcome OperationTable::call(const std::string& name, const Json& arguments) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) {
    return {CallStatus::unknownOperation, nullptr, "unknown operation " + quote(name)};
  }
  if (auto refused = refuseNonBook(name, arguments)) return std::move(*refused);
  return it->second(arguments);
}

std::vector<std::string> OperationTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, handler] : handlers_) out.push_back(name);
  return out;
}

}  // namespace oak
