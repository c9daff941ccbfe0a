#pragma once
// The bytes last written to each of a few open documents, with the file's
// identity right after that write, so that a change write edits them instead
// of reading and fingerprinting the whole file again. The stamp a write
// answers is a token issued here for that write alone: the page only echoes
// it. After a restart nothing is kept, every earlier stamp is refused, and
// the page writes the whole text again.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "store/book_files.h"
#include "store/book_lock.h"
#include "store/file_identity.h"

namespace oak {

class KeptWrites {
  struct Kept;

 public:
  // The store held by one writer: taken before the book's documents lock,
  // so the identity kept is always that of the write kept.
  class Held {
   public:
    // The bytes of `file`'s last write when `stamp` is its stamp and the
    // file is still the one that write left; nullptr otherwise.
    const std::string* find(const BookPath& file, std::string_view stamp) const;
    // Writes `bytes` whole and atomically and keeps them; answers the new
    // stamp. The caller holds the book's documents lock.
    Result<std::string> write(const BookPath& file, std::string bytes);

   private:
    friend class KeptWrites;
    explicit Held(KeptWrites& store) : store_(store), lock_(store.mu_) {}
    KeptWrites& store_;
    std::unique_lock<std::mutex> lock_;
  };

  Held hold() { return Held(*this); }

 private:
  // The book's locks stand for the book however its path is spelled.
  struct Key {
    const BookLocks* book;
    fs::path rel;
    bool operator==(const Key&) const = default;
  };
  struct Kept {
    Key key;
    std::string stamp;
    std::string bytes;
    FileIdentity identity;
  };
  static Key keyOf(const BookPath& file);

  std::mutex mu_;
  std::vector<Kept> kept_;  // the least recently written first
};

// The one store of the process.
KeptWrites& keptWrites();

}  // namespace oak
