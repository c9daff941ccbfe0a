#pragma once
// A zip file written with libzip: DOCX, ODT and EPUB are each one. Entries
// are added in order; `storedFirst` is written uncompressed (EPUB's and
// ODT's "mimetype" must be the first entry and stored).
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

typedef struct zip zip_t;

namespace oak::compile {

// An entry too large to hold in memory whole, written piece by piece into
// an anonymous temporary file that vanishes when the package is done.
class SpoolFile {
 public:
  static Result<SpoolFile> create();
  Status write(std::string_view bytes);
  // Appends all of `other`'s bytes.
  Status append(SpoolFile& other);

 private:
  friend class ZipPackage;
  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  explicit SpoolFile(std::FILE* file) : file_(file) {}
  std::unique_ptr<std::FILE, Close> file_;
};

class ZipPackage {
 public:
  static Result<ZipPackage> create(const std::filesystem::path& file);
  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();  // discards the archive when not committed

  // The package keeps `bytes` until commit().
  Status add(std::string_view name, std::string bytes, bool stored = false);
  Status add(std::string_view name, SpoolFile spool);
  Status commit();

 private:
  explicit ZipPackage(zip_t* zip, std::filesystem::path file);
  zip_t* zip_ = nullptr;
  std::filesystem::path file_;
  std::list<std::string> kept_;  // libzip reads them only at commit
};

}  // namespace oak::compile
