#pragma once
// A zip file written with libzip: DOCX, ODT and EPUB are each one. Entries
// are added in order; `storedFirst` is written uncompressed (EPUB's and
// ODT's "mimetype" must be the first entry and stored).
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

typedef struct zip zip_t;

namespace oak::compile {

class ZipPackage {
 public:
  static Result<ZipPackage> create(const std::filesystem::path& file);
  ZipPackage(ZipPackage&&) noexcept;
  ZipPackage& operator=(ZipPackage&&) noexcept;
  ~ZipPackage();  // discards the archive when not committed

  // The package keeps `bytes` until commit().
  Status add(std::string_view name, std::string bytes, bool stored = false);
  Status commit();

 private:
  explicit ZipPackage(zip_t* zip, std::filesystem::path file);
  zip_t* zip_ = nullptr;
  std::filesystem::path file_;
  std::list<std::string> kept_;  // libzip reads them only at commit
};

}  // namespace oak::compile
