// A writer process autosaves chapters, sends them to the trash and back,
// and trashes, restores, discards and empties board items, while this test
// kills it with SIGKILL at random moments. After every kill each chapter must be whole in
// exactly one place (its folder, or stored in the trash), no older than it
// was seen before, the trash index must read, and the next listing of the
// trash must list every file stored in it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "app/app.h"
#include "documents/doc_files.h"
#include "store/files.h"
#include "support/app_services.h"
#include "support/temp_dir.h"
#include "trash/trash.h"

namespace oak {
namespace {

constexpr int kDocs = 6;
constexpr int kKills = 220;

std::string docName(int doc) { return "chapter-0" + std::to_string(doc) + ".md"; }

// Version v of a chapter: long enough that a write takes a while, and
// recognisable whole: the text must equal what its version line promises.
std::string chapterText(int doc, long version) {
  std::string text =
      "# Chapter " + std::to_string(doc) + "\n\nversion " + std::to_string(version) + "\n";
  std::string line = "chapter " + std::to_string(doc) + " at version " + std::to_string(version) +
                     " says the same thing again.\n";
  while (text.size() < 16 * 1024) text += line;
  return text + "end\n";
}

std::optional<long> versionOf(int doc, const std::string& text) {
  auto at = text.find("\nversion ");
  if (at == std::string::npos) return std::nullopt;
  long version = std::strtol(text.c_str() + at + 9, nullptr, 10);
  if (text != chapterText(doc, version)) return std::nullopt;
  return version;
}

std::string notePayload(long note) {
  return "{\"note\": " + std::to_string(note) + ", \"text\": \"" +
         std::string(1000 + note % 700, static_cast<char>('a' + note % 26)) + "\"}";
}

bool isWholeNote(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  return j.is_object() && j["note"].is_number_integer() &&
         text == notePayload(j["note"].get<long>());
}

// The child: runs until it is killed, writing one byte to `progress` after
// each step, so that kills fall among the steps whatever the machine's load.
[[noreturn]] void runWriter(const fs::path& project, unsigned seed, int progress) {
  App app{test::testFacilities()};
  std::mt19937 rng(seed);
  long nextNote = static_cast<long>(seed) * 1000;
  const fs::path items = trashItemsFolder(project).full();
  // Entries whose document came back before their index write: the writer
  // sees them listed, and discards them.
  if (auto listed = listTrash(app.services(), project.string())) {
    for (const TrashItem& item : *listed) {
      if (!fs::exists(items / item.stored))
        (void)discardTrashItem(app.services(), project.string(), item.id);
    }
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int doc = static_cast<int>(rng() % kDocs);
    unsigned roll = rng() % 10;
    fs::path file = project / "manuscript" / docName(doc);
    if (fs::exists(file)) {
      if (roll < 7) {
        auto text = readFile(file);
        auto version = text ? versionOf(doc, *text) : std::nullopt;
        if (!version) _exit(3);
        (void)writeFileAtomic(file, chapterText(doc, *version + 1));
      } else {
        (void)deleteChapter(app.services(), project.string(), docName(doc));
      }
    } else if (auto listed = listTrash(app.services(), project.string())) {
      for (const TrashItem& item : *listed) {
        if (item.filename == docName(doc) && fs::exists(items / item.stored)) {
          (void)restoreTrashItem(app.services(), project.string(), item.id);
          break;
        }
      }
    }
    if (roll == 0) {
      long note = nextNote++;
      (void)deleteItem(app.services(), project.string(), "note", "note " + std::to_string(note),
                       notePayload(note));
    } else if (roll <= 2) {  // twice as often, so the trash stays small
      auto listed = listTrash(app.services(), project.string());
      for (const TrashItem& item : listed ? *listed : std::vector<TrashItem>{}) {
        if (item.kind != "note") continue;
        auto restored = restoreTrashItem(app.services(), project.string(), item.id);
        if (restored && !isWholeNote(restored->content)) _exit(4);
        break;
      }
    } else if (roll == 3) {
      auto listed = listTrash(app.services(), project.string());
      std::vector<TrashItem> entries = listed ? *listed : std::vector<TrashItem>{};
      // Emptying would also take trashed chapters, which the inspector
      // expects to find; it runs when only notes are there.
      bool onlyNotes = std::all_of(entries.begin(), entries.end(),
                                   [](const TrashItem& item) { return item.kind == "note"; });
      if (onlyNotes && !entries.empty() && rng() % 3 == 0) {
        (void)emptyTrash(app.services(), project.string());
      } else {
        for (const TrashItem& item : entries) {
          if (item.kind != "note") continue;
          (void)discardTrashItem(app.services(), project.string(), item.id);
          break;
        }
      }
    }
    if (::write(progress, "+", 1) != 1) _exit(5);
  }
  _exit(0);
}

struct Observations {
  int faults = 0;
  std::vector<std::string> notes;  // the first faults, described
  std::map<std::string, int> states;

  void fault(const std::string& what) {
    if (++faults <= 10) notes.push_back(what);
  }
};

class Inspector {
 public:
  explicit Inspector(fs::path project) : project_(std::move(project)) { versions_.fill(1); }

  void inspect(Observations& seen) {
    std::set<std::string> named;
    for (const TrashItem& entry : readIndex(seen)) named.insert(entry.stored);
    removeLeftovers(seen);
    for (int doc = 0; doc < kDocs; ++doc) checkChapter(doc, seen);
    std::vector<TrashItem> listed = listEveryStoredFile(seen);
    for (const TrashItem& entry : listed) {
      if (!named.contains(entry.stored)) countStray(entry, seen);
      checkEntry(entry, seen);
    }
  }

 private:
  fs::path items() const { return trashItemsFolder(project_).full(); }

  std::vector<TrashItem> readIndex(Observations& seen) {
    std::vector<TrashItem> entries;
    for (const auto& file : fs::directory_iterator(project_ / ".trash", ignored_)) {
      if (file.path().filename().string().starts_with("index.json.damaged-")) {
        seen.fault("the index was found damaged");
      }
    }
    auto text = readFile(trashIndexPath(project_).full());
    if (!text) {
      if (!isNotFound(text.error())) seen.fault(text.error().message);
      return entries;
    }
    Json index = Json::parse(*text, nullptr, false);
    if (!index.is_object() || !index["items"].is_array()) {
      seen.fault("index.json does not parse: " + text->substr(0, 80));
      return entries;
    }
    for (const Json& item : index["items"]) {
      auto entry = decodeTrashItem(item);
      if (!entry) seen.fault("an index entry does not decode");
      if (entry) entries.push_back(*entry);
    }
    return entries;
  }

  // Temporary files of writes that were cut short.
  void removeLeftovers(Observations& seen) {
    for (const fs::path& folder : {project_ / "manuscript", project_ / ".trash", items()}) {
      for (const auto& file : fs::directory_iterator(folder, ignored_)) {
        if (file.path().filename().string().starts_with(".tmp-")) {
          ++seen.states["temporary file left by a cut-short write"];
          fs::remove(file.path());
        }
      }
    }
  }

  void checkChapter(int doc, Observations& seen) {
    std::vector<fs::path> places;
    if (fs::exists(project_ / "manuscript" / docName(doc))) {
      places.push_back(project_ / "manuscript" / docName(doc));
    }
    for (const auto& file : fs::directory_iterator(items(), ignored_)) {
      if (file.path().filename().string().ends_with("-" + docName(doc))) {
        places.push_back(file.path());
      }
    }
    if (places.size() != 1) {
      seen.fault(docName(doc) + " is in " + std::to_string(places.size()) + " places");
      return;
    }
    auto text = readFile(places[0]);
    auto version = text ? versionOf(doc, *text) : std::nullopt;
    if (!version) {
      seen.fault(places[0].string() + " is torn");
    } else if (*version < versions_[doc]) {
      seen.fault(docName(doc) + " went back from version " + std::to_string(versions_[doc]) +
                 " to " + std::to_string(*version));
    } else {
      versions_[doc] = *version;
    }
  }

  // What a listing after the kill shows: every stored file, an entry
  // for each.
  std::vector<TrashItem> listEveryStoredFile(Observations& seen) {
    auto listed = listTrash(App(test::testFacilities()).services(), project_.string());
    if (!listed) {
      seen.fault("the trash does not list: " + listed.error().message);
      return {};
    }
    std::set<std::string> shown;
    for (const TrashItem& entry : *listed) shown.insert(entry.stored);
    for (const auto& file : fs::directory_iterator(items(), ignored_)) {
      std::string name = file.path().filename().string();
      if (!shown.contains(name)) seen.fault(name + " is stored in the trash but not listed");
    }
    return *listed;
  }

  // A file a cut-short step left without an entry, which the listing took in.
  void countStray(const TrashItem& entry, Observations& seen) {
    ++seen.states[entry.kind == "chapter" ? "chapter stored without an entry, listed again"
                                          : "note stored without an entry, listed again"];
  }

  void checkEntry(const TrashItem& entry, Observations& seen) {
    auto stored = readFile(items() / entry.stored);
    if (stored && entry.kind == kRecoveredKind) {
      // Only notes are stored here without a document's name: once seen
      // whole, it goes, as a writer would discard it.
      if (!isWholeNote(*stored)) seen.fault(entry.stored + " is torn");
      (void)discardTrashItem(App(test::testFacilities()).services(), project_.string(), entry.id);
    } else if (stored) {
      if (entry.kind == "note" && !isWholeNote(*stored)) seen.fault(entry.stored + " is torn");
      ++seen.states[entry.kind == "note" ? "note in the trash" : "chapter in the trash"];
    } else if (entry.kind == "chapter" && fs::exists(project_ / "manuscript" / entry.filename)) {
      ++seen.states["entry left after its chapter was moved back (restore cut short)"];
    } else {
      seen.fault(entry.id + " names " + entry.stored + ", which is gone");
    }
  }

  fs::path project_;
  std::array<long, kDocs> versions_{};
  std::error_code ignored_;
};

// In memory where the system offers it: a process blocked in fsync on a
// slow disk cannot die until the sync ends, which would make kills rare
// and slow without changing what a kill leaves behind.
fs::path fastFolder() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

TEST(TrashCrash, NoChapterIsLostOrTornWhenTheWriterIsKilled) {
  test::TempDir dir(fastFolder());
  const fs::path project = dir.path();
  fs::create_directories(project / "manuscript");
  for (int doc = 0; doc < kDocs; ++doc) {
    ASSERT_TRUE(writeFileAtomic(project / "manuscript" / docName(doc), chapterText(doc, 1)));
  }

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> stepsBeforeKill(0, 12);
  std::uniform_int_distribution<int> delayMicros(0, 1'500);
  Inspector inspector(project);
  Observations seen;
  int kills = 0;
  for (int round = 0; round < kKills; ++round) {
    unsigned seed = rng();
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      runWriter(project, seed, progress[1]);
    }
    ::close(progress[1]);
    char step;
    for (int steps = stepsBeforeKill(rng); steps > 0 && ::read(progress[0], &step, 1) == 1;) {
      --steps;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    ::kill(child, SIGKILL);
    ::close(progress[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++kills;
    } else {
      seen.fault("the writer ended by itself with status " + std::to_string(status));
    }
    inspector.inspect(seen);
  }

  std::cout << "[ crash    ] " << kills << " kills, " << seen.faults << " faults\n";
  for (const auto& [state, count] : seen.states) {
    std::cout << "[ crash    ]   " << count << "x " << state << "\n";
  }
  for (const std::string& note : seen.notes) std::cout << "[ fault    ]   " << note << "\n";
  RecordProperty("kills", kills);
  RecordProperty("faults", seen.faults);
  EXPECT_GE(kills, 200);
  EXPECT_EQ(seen.faults, 0);
}

}  // namespace
}  // namespace oak
