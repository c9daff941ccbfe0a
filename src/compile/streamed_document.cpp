/*
 * Runs a book through a paragraph flow into a spooled body, emptying the shared buffer after each
 * stage. A successful begin must come first, since the later calls dereference what it creates.
 */
#include "compile/streamed_document.h"

namespace oak::compile {

Status StreamedDocument::begin(const BookInfo& info, const std::filesystem::path& out) {
  info_ = info;
  auto package = ZipPackage::create(out);
  if (!package) return fail(package.error());
  package_.emplace(std::move(*package));
  auto body = SpoolFile::create();
  if (!body) return fail(body.error());
  body_.emplace(std::move(*body));
  writeHead();
  // The flow keeps a reference, so it gets the member copy, which outlasts the caller's info.
  flow_.emplace(info_, [this](const Paragraph& paragraph) { write(paragraph); });
  if (info_.titlePage) flow_->titlePage();
  return flush();
}

Status StreamedDocument::chapter(const Chapter& chapter) {
  flow_->chapter(chapter);
  return flush();
}

Status StreamedDocument::endBody() {
  flow_->end();
  writeTail();
  return flush();
}

Status StreamedDocument::flush() {
  auto written = body_->write(buffer_);
  buffer_.clear();
  return written;
}

}  // namespace oak::compile
