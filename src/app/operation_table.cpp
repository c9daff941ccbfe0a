#include "app/operation_table.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "app/support.h"
#include "compile/compile_book.h"
#include "documents/document_change.h"
#include "documents/manuscript.h"
#include "documents/planning_files.h"
#include "history/account_operations.h"
#include "history/git_clone.h"
#include "history/git_history.h"
#include "history/git_remote.h"
#include "search/book_replace.h"
#include "search/book_search.h"
#include "search/search_json.h"
#include "store/book_files.h"
#include "store/open_book.h"
#include "store/project.h"
#include "trash/trash.h"

namespace oak {

namespace {

template <class T>
struct Decoder;

template <>
struct Decoder<std::string> {
  static std::string kind() { return "text"; }
  static Result<std::string> decode(const Json& j) {
    if (!j.is_string()) return fail("expected a text");
    return j.get<std::string>();
  }
};

template <>
struct Decoder<std::int64_t> {
  static std::string kind() { return "integer"; }
  static Result<std::int64_t> decode(const Json& j) {
    Json wrapper = {{"value", j}};
    std::int64_t out = 0;
    if (!readField(wrapper, "value", out)) return fail("expected an integer");
    return out;
  }
};

template <>
struct Decoder<bool> {
  static std::string kind() { return "boolean"; }
  static Result<bool> decode(const Json& j) {
    if (j.is_null()) return false;
    if (!j.is_boolean()) return fail("expected a boolean");
    return j.get<bool>();
  }
};

template <>
struct Decoder<ProjectMeta> {
  static std::string kind() { return "record"; }
  static Result<ProjectMeta> decode(const Json& j) {
    if (j.is_null()) return ProjectMeta{};
    return decodeProjectMeta(j);
  }
};

template <>
struct Decoder<MatchOptions> {
  static std::string kind() { return "record"; }
  static Result<MatchOptions> decode(const Json& j) { return decodeMatchOptions(j); }
};

template <>
struct Decoder<ReplaceChoice> {
  static std::string kind() { return "record"; }
  static Result<ReplaceChoice> decode(const Json& j) { return decodeReplaceChoice(j); }
};

template <>
struct Decoder<compile::CompileSettings> {
  static std::string kind() { return "record"; }
  static Result<compile::CompileSettings> decode(const Json& j) {
    return compile::decodeCompileSettings(j);
  }
};

template <>
struct Decoder<compile::Contact> {
  static std::string kind() { return "record"; }
  static Result<compile::Contact> decode(const Json& j) { return compile::decodeContact(j); }
};

template <class T>
struct Decoder<std::vector<T>> {
  static std::string kind() {
    if constexpr (std::is_same_v<T, ManuscriptPart>) {
      return "list of record";
    } else {
      return "list of " + Decoder<T>::kind();
    }
  }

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
      if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) return fail("expected a text, not null");
      }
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

template <class... Params, class Run, std::size_t... I>
CallOutcome decodeAndRun(const Json& args, const Run& run, std::index_sequence<I...>) {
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

  auto result = run(std::get<I>(values)...);
  if (!result) return {CallStatus::failed, nullptr, result.error().message};
  if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
    return {CallStatus::ok, nullptr, {}};
  } else {
    return {CallStatus::ok, encode(*result), {}};
  }
}

// Decodes the JSON arguments by the types of `Params`, hands them to `run`
// and encodes what it answers.
template <class... Params, class Run>
CallOutcome decodeAndRun(const Json& args, const Run& run) {
  if (!args.is_array()) return badArguments("the arguments must be a JSON array");
  if (args.size() != sizeof...(Params)) {
    return badArguments("expected " + std::to_string(sizeof...(Params)) + " arguments, got " +
                        std::to_string(args.size()));
  }
  try {
    return decodeAndRun<Params...>(args, run, std::index_sequence_for<Params...>{});
  } catch (const std::exception& e) {
    // A fault inside an operation must not take the whole program down.
    return {CallStatus::failed, nullptr, e.what()};
  }
}

using Place = OperationTable::Place;
using Operation = OperationTable::Operation;

// Most operations work in a book: their first argument is the absolute path
// of a folder holding project.json.
constexpr Place kInBook{checkBookPath, nullptr};
constexpr Place kNoBook{};

// Fills the table. An operation's function takes Services first when it
// needs any of it, and then a Progress when it runs long; an overloaded
// name binds the form that does.
struct TableLines {
  std::map<std::string, Operation>& operations;

  template <class R, class... Params>
  void operator()(std::string name, Result<R> (*fn)(Services&, Progress&, Params...),
                  Place place = kInBook) const {
    insert<Params...>(std::move(name), place,
                      [fn](Services& services, Progress& progress, const auto&... values) {
                        return fn(services, progress, values...);
                      });
  }

  template <class R, class... Params>
  void operator()(std::string name, Result<R> (*fn)(Services&, Params...),
                  Place place = kInBook) const {
    insert<Params...>(std::move(name), place,
                      [fn](Services& services, Progress&, const auto&... values) {
                        return fn(services, values...);
                      });
  }

  template <class R, class... Params>
  void operator()(std::string name, Result<R> (*fn)(Params...), Place place = kInBook) const {
    insert<Params...>(std::move(name), place,
                      [fn](Services&, Progress&, const auto&... values) { return fn(values...); });
  }

 private:
  // `run` takes the services, the progress and the decoded arguments.
  template <class... Params, class Run>
  void insert(std::string name, Place place, Run run) const {
    auto decodeThenRun = [run](Services& services, Progress& progress, const Json& args) {
      return decodeAndRun<Params...>(args, [&](const std::decay_t<Params>&... values) {
        return run(services, progress, values...);
      });
    };
    operations.emplace(std::move(name),
                       Operation{decodeThenRun, {Decoder<std::decay_t<Params>>::kind()...}, place});
  }
};

}  // namespace

OperationTable::OperationTable(Services& services) : services_(services) {
  const TableLines add{operations_};
  add("CreateProject", createProject, kNoBook);
  add("OpenProject", openProject, kNoBook);
  // Its job is to find out whether the folder holds a book.
  add("LoadProject", loadProject, {checkFolderPath, loadFailure});
  add("SaveProjectMeta", saveProjectMeta, {checkBookPath, saveFailure});
  add("SetManuscriptFormat", setManuscriptFormat);
  add("ExportManuscript", exportManuscript);
  add("ReadCompileSettings", compile::readCompileSettings);
  add("WriteCompileSettings", compile::writeCompileSettings);
  add("Compile", compile::compileBook);
  add("ListChapters", listChapters);
  add("ReadChapter", readChapter);
  add("WriteChapter", writeChapterStamped);
  add("ListScenes", listScenes);
  add("ReadScene", readScene);
  add("WriteScene", writeSceneStamped);
  add("WriteDocumentChange", writeDocumentChange);
  add("SetManuscriptOrder", setManuscriptOrder);
  add("ListParts", listParts);
  add("SetParts", setParts);
  add("PromoteSceneToChapter", promoteSceneToChapter);
  add("ReadOutline", readOutline);
  add("WriteOutline", writeOutline);
  add("ReadNoteBoard", readNoteBoard);
  add("WriteNoteBoard", writeNoteBoard);
  add("ListCharacters", listCharacters);
  add("ReadCharacter", readCharacter);
  add("WriteCharacter", writeCharacter);
  add("ListCodexEntries", listCodexEntries);
  add("ListEntryFields", listEntryFields);
  add("ReadCodexEntry", readCodexEntry);
  add("WriteCodexEntry", writeCodexEntry);
  add("ReadWorldFile", readWorldFile);
  add("WriteWorldFile", writeWorldFile);
  add("ReadAtlas", readAtlas);
  add("WriteAtlas", writeAtlas);
  add("ImportMapImage", importMapImage);
  add("ImportNotesText", importNotesText, kNoBook);
  add("IndexBook", indexBook);
  add("SearchBook", searchBook);
  add("PreviewReplace", previewReplace);
  add("ReplaceInBook", replaceInBook);
  add("UndoReplace", undoReplace);
  add("DeleteChapter", deleteChapter);
  add("DeleteScene", deleteScene);
  add("DeleteCharacter", deleteCharacter);
  add("DeleteCodexEntry", deleteCodexEntry);
  add("DeleteItem", deleteItem);
  add("ListTrash", listTrash);
  add("RestoreTrashItem", restoreTrashItem);
  add("ReadTrashItem", readTrashItem);
  add("DiscardTrashItem", discardTrashItem);
  add("EmptyTrash", emptyTrash);
  add("GitStatus", gitStatus);
  add("GitInit", gitInit);
  add("GitCommit", gitCommit);
  add("GitLog", gitLog);
  add("GitSetRemote", gitSetRemote);
  add("GitPush", gitPush);
  add("GitPull", gitPull);
  add("GitClone", gitClone, kNoBook);
  add("GitHubStartLogin", githubStartLogin, kNoBook);
  add("GitHubFinishLogin", githubFinishLogin, kNoBook);
  add("GitHubStatus", githubStatus, kNoBook);
  add("GitHubListRepos", githubListRepos, kNoBook);
  add("GitCreateRepo", gitCreateRepo);
  add("OpenURL", openURL, kNoBook);
  add("SupportURL", supportURL, kNoBook);
  add("TipProducts", tipProducts, kNoBook);
  add("Tip", tip, kNoBook);
}

namespace {

// A folder is refused before the operation runs, with the wrapper the
// operation puts around its own failures.
std::optional<CallOutcome> refuseFolder(const Place& place, const Json& arguments) {
  if (!place.check || !arguments.is_array() || arguments.empty() || !arguments[0].is_string()) {
    return std::nullopt;  // the operation's own argument check answers
  }
  const std::string path = arguments[0].get<std::string>();
  if (!fs::path(path).is_absolute()) {
    return badArguments("argument 1: expected the absolute path of a project folder, got " +
                        quote(path));
  }
  Status checked = place.check(path);
  if (!checked) {
    const Error refused = place.asFailure ? place.asFailure(checked.error()) : checked.error();
    return CallOutcome{CallStatus::failed, nullptr, refused.message};
  }
  return std::nullopt;
}

}  // namespace

CallOutcome OperationTable::call(const std::string& name, const Json& arguments) const {
  Progress unwatched;
  return call(name, arguments, unwatched);
}

CallOutcome OperationTable::call(const std::string& name, const Json& arguments,
                                 Progress& progress) const {
  auto it = operations_.find(name);
  if (it == operations_.end()) {
    return {CallStatus::unknownOperation, nullptr, "unknown operation " + quote(name)};
  }
  if (auto refused = refuseFolder(it->second.place, arguments)) return std::move(*refused);
  return it->second.run(services_, progress, arguments);
}

std::map<std::string, ArgumentKinds> OperationTable::signatures() const {
  std::map<std::string, ArgumentKinds> out;
  for (const auto& [name, operation] : operations_) out.emplace(name, operation.argumentKinds);
  return out;
}

}  // namespace oak
