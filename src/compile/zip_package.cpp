/*
 * Collects entries in a libzip archive and writes them out when commit() closes it. libzip reads
 * the entry data only then, so in-memory bytes wait in a list and a spooled file is handed over to
 * libzip. After commit(), whether it succeeded or not, and after a move, zip_ is null and further
 * add() and commit() calls fail. A package destroyed before commit() is discarded unwritten.
 */
#include "compile/zip_package.h"

#include <zip.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace oak::compile {

namespace {

// The text comes from the archive's own last error, so this must run before the archive is closed
// or discarded.
Error zipError(const std::string& what, const std::filesystem::path& file, zip_t* zip) {
  return Error{what + " " + file.string() + ": " + zip_strerror(zip), {}};
}

// Adds `source`, which the archive then owns; null when making it failed.
Result<zip_uint64_t> addSource(zip_t* zip, const std::filesystem::path& file, std::string_view name,
                               zip_source_t* source) {
  if (source == nullptr) return fail(zipError("add " + std::string(name) + " to", file, zip));
  const zip_int64_t index = zip_file_add(zip, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // libzip takes over a source only when adding it succeeds; after a failure it is still ours to
    // free.
    zip_source_free(source);
    return fail(zipError("add " + std::string(name) + " to", file, zip));
  }
  return static_cast<zip_uint64_t>(index);
}

Error spoolError(const char* op) {
  // Saved first, because building the message may itself change errno.
  const int code = errno;
  return Error{std::string(op) + " temporary file: " + std::strerror(code),
               {code, std::generic_category()}};
}

}  // namespace

Result<SpoolFile> SpoolFile::create() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return fail(spoolError("create"));
  return SpoolFile(file);
}

Status SpoolFile::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
    return fail(spoolError("write"));
  return {};
}

Status SpoolFile::append(SpoolFile& other) {
  // C requires a flush or a seek between writing a stream and reading it. The seek also makes the
  // copy start at the first byte.
  if (std::fflush(other.file_.get()) != 0 || std::fseek(other.file_.get(), 0, SEEK_SET) != 0)
    return fail(spoolError("read"));
  std::array<char, 1 << 16> chunk;
  while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), other.file_.get())) {
    if (auto written = write({chunk.data(), read}); !written) return written;
  }
  // fread returns 0 both at the end and on an error, so only this check tells a full copy from a
  // broken one.
  if (std::ferror(other.file_.get())) return fail(spoolError("read"));
  return {};
}

Result<ZipPackage> ZipPackage::create(const std::filesystem::path& file) {
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // There is no archive to ask for its error here, so the message is made from the bare code.
  if (zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = "create " + file.string() + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(std::move(message));
  }
  return ZipPackage(zip, file);
}

ZipPackage::ZipPackage(zip_t* zip, std::filesystem::path file)
    : zip_(zip), file_(std::move(file)) {}

// The source's handle becomes null, so only one of the two packages ever discards the archive.
ZipPackage::ZipPackage(ZipPackage&& other) noexcept
    : zip_(std::exchange(other.zip_, nullptr)),
      file_(std::move(other.file_)),
      kept_(std::move(other.kept_)) {}

ZipPackage& ZipPackage::operator=(ZipPackage&& other) noexcept {
  if (this != &other) {
    // Discarded before kept_ is replaced, since this archive's sources point into those buffers.
    if (zip_ != nullptr) zip_discard(zip_);
    zip_ = std::exchange(other.zip_, nullptr);
    file_ = std::move(other.file_);
    kept_ = std::move(other.kept_);
  }
  return *this;
}

ZipPackage::~ZipPackage() {
  if (zip_ != nullptr) zip_discard(zip_);
}

Status ZipPackage::add(std::string_view name, std::string bytes, bool stored) {
  if (zip_ == nullptr) return fail("add " + std::string(name) + ": the package is closed");
  // The list's nodes never move, so the buffer libzip points at stays put.
  const std::string& kept = kept_.emplace_back(std::move(bytes));
  // The final 0 tells libzip not to free the buffer, which kept_ owns.
  const auto index =
      addSource(zip_, file_, name, zip_source_buffer(zip_, kept.data(), kept.size(), 0));
  if (!index) return fail(index.error());
  if (stored && zip_set_file_compression(zip_, *index, ZIP_CM_STORE, 0) != 0)
    return fail(zipError("store " + std::string(name) + " in", file_, zip_));
  return {};
}

Status ZipPackage::add(std::string_view name, SpoolFile spool) {
  if (zip_ == nullptr) return fail("add " + std::string(name) + ": the package is closed");
  // libzip reads from where the file stands, not from `start`.
  if (std::fseek(spool.file_.get(), 0, SEEK_SET) != 0) return fail(spoolError("write"));
  // From here libzip owns the file and closes it once it has read it.
  zip_source_t* source = zip_source_filep(zip_, spool.file_.get(), 0, -1);
  // Released before addSource, because a failure there frees the source and closes the file with
  // it; a second close would follow if `spool` still held it. With no source made, `spool` keeps
  // the file and closes it itself.
  if (source != nullptr) spool.file_.release();
  if (const auto index = addSource(zip_, file_, name, source); !index) return fail(index.error());
  return {};
}

Status ZipPackage::commit() {
  if (zip_ == nullptr) return fail("write " + file_.string() + ": the package is closed");
  if (zip_close(zip_) != 0) {
    // A failed zip_close leaves the archive allocated, so it has to be discarded, but only after
    // its error has been read. A successful one frees the handle itself.
    Error error = zipError("write", file_, zip_);
    zip_discard(zip_);
    zip_ = nullptr;
    kept_.clear();
    return fail(std::move(error));
  }
  zip_ = nullptr;
  kept_.clear();
  return {};
}

}  // namespace oak::compile
