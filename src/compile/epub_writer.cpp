// EPUB 3: each chapter goes into the package as its own XHTML page as it
// arrives; only the table of contents and the reading order are kept until
// the package document and the navigation are written at the end.
#include <optional>
#include <string>
#include <vector>

#include "compile/epub_pages.h"
#include "compile/format_writer.h"
#include "compile/xml_writer.h"
#include "compile/zip_package.h"
#include "store/files.h"

namespace oak::compile {

namespace {

// The folder of every entry but mimetype and META-INF/container.xml. containerXml() spells the
// same path out in full, so the two change together.
constexpr std::string_view kFolder = "OEBPS/";
constexpr std::string_view kXhtmlType = "application/xhtml+xml";

std::string containerXml() {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("container")
      .attribute("version", "1.0")
      .attribute("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container")
      .open("rootfiles")
      .open("rootfile")
      .attribute("full-path", "OEBPS/content.opf")
      .attribute("media-type", "application/oebps-package+xml");
  xml.closeAll();
  return out;
}

// A page's manifest id is its file name without ".xhtml".
std::string pageId(const std::string& name) { return name.substr(0, name.rfind('.')); }

// The call order is begin(), chapter() for each chapter, finish(). pages_ gathers page files in
// the order they are added and feeds both manifest and spine; toc_ gathers parts and chapters for
// the navigation. The title page goes into pages_, but into toc_ only when the book has nothing
// else to list.
class EpubWriter final : public FormatWriter {
 public:
  Status begin(const BookInfo& info, const std::filesystem::path& out) override {
    info_ = info;
    info_.language = epub::languageTag(info.language);
    if (!epub::showsText(info_.title)) info_.title = "Untitled";
    // Checked before the package is created, so zip_ stays empty on this failure and a later
    // chapter() or finish() is refused.
    if (!epub::showsText(info_.identifier)) return fail("the book has no identifier");
    auto zip = ZipPackage::create(out);
    if (!zip) return fail(zip.error());
    zip_.emplace(std::move(*zip));
    // EPUB wants mimetype to be the first entry of the archive, so nothing may be added ahead of
    // it.
    if (auto added = zip_->add("mimetype", "application/epub+zip", true); !added) return added;
    if (auto added = zip_->add("META-INF/container.xml", containerXml()); !added) return added;
    if (auto added = add("style.css", epub::stylesheet(info_)); !added) return added;
    return info_.titlePage ? addTitlePage() : Status{};
  }

  Status chapter(const Chapter& chapter) override {
    if (!zip_) return fail("the book was not begun");
    // The part's page goes in ahead of the chapter. Nothing compares the part with the last one,
    // so each chapter that carries a part's name starts a new part page.
    if (epub::showsText(chapter.part)) {
      const std::string name = "part-" + std::to_string(++parts_) + ".xhtml";
      if (auto added = addPage(name, epub::partPage(info_, chapter.part)); !added) return added;
      toc_.push_back({chapter.part, name, true});
    }
    // The count runs on across parts and includes titled chapters: an untitled chapter that comes
    // third is "Chapter 3" in chapter-3.xhtml.
    const std::string number = std::to_string(++chapters_);
    const std::string name = "chapter-" + number + ".xhtml";
    const std::string label = epub::showsText(chapter.title) ? chapter.title : "Chapter " + number;
    if (auto added = addPage(name, epub::chapterPage(info_, chapter, label)); !added) return added;
    toc_.push_back({label, name, false});
    return {};
  }

  Status finish() override {
    if (!zip_) return fail("the book was not begun");
    // The navigation lists at least one page, and the spine holds one.
    if (toc_.empty()) {
      // A book without chapters can still have the title page from begin(); a second one would
      // repeat its name in the package and its id in the manifest.
      if (!hasTitlePage_)
        if (auto added = addTitlePage(); !added) return added;
      toc_.push_back({info_.title, std::string(kTitlePage), false});
    }
    // nav.xhtml goes through add(), not addPage(), so it stays out of the spine and
    // packageDocument() lists it by itself.
    if (auto added = add("nav.xhtml", epub::navPage(info_, toc_)); !added) return added;
    if (auto added = add("content.opf", packageDocument()); !added) return added;
    auto committed = zip_->commit();
    // Dropped whether or not the commit worked, so a second finish() or a late chapter() gets an
    // error.
    zip_.reset();
    return committed;
  }

 private:
  static constexpr std::string_view kTitlePage = "title.xhtml";

  // Names are relative to kFolder, which also holds content.opf, so the same names serve as hrefs
  // in the manifest.
  Status add(std::string_view name, std::string bytes) {
    return zip_->add(std::string(kFolder) + std::string(name), std::move(bytes));
  }

  Status addPage(const std::string& name, std::string bytes) {
    pages_.push_back(name);
    return add(name, std::move(bytes));
  }

  Status addTitlePage() {
    hasTitlePage_ = true;
    return addPage(std::string(kTitlePage), epub::titlePage(info_));
  }

  std::string packageDocument() const {
    std::string out;
    XmlWriter xml(out);
    xml.declaration();
    xml.open("package")
        .attribute("xmlns", "http://www.idpf.org/2007/opf")
        .attribute("version", "3.0")
        .attribute("unique-identifier", "book-id")
        .attribute("xml:lang", info_.language);
    xml.open("metadata").attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    // This id is what unique-identifier on the package element refers to; the two must agree.
    xml.open("dc:identifier").attribute("id", "book-id").text(info_.identifier).close();
    xml.open("dc:title").text(info_.title).close();
    if (epub::showsText(info_.author)) xml.open("dc:creator").text(info_.author).close();
    xml.open("dc:language").text(info_.language).close();
    xml.open("meta").attribute("property", "dcterms:modified").text(nowStamp()).close();
    xml.close();

    xml.open("manifest");
    xml.open("item")
        .attribute("id", "nav")
        .attribute("href", "nav.xhtml")
        .attribute("media-type", kXhtmlType)
        .attribute("properties", "nav")
        .close();
    xml.open("item")
        .attribute("id", "style")
        .attribute("href", "style.css")
        .attribute("media-type", "text/css")
        .close();
    for (const std::string& page : pages_)
      xml.open("item")
          .attribute("id", pageId(page))
          .attribute("href", page)
          .attribute("media-type", kXhtmlType)
          .close();
    xml.close();

    xml.open("spine");
    // The attribute belongs to the spine's start tag, so it comes before the first itemref.
    if (epub::writtenRightToLeft(info_.language))
      xml.attribute("page-progression-direction", "rtl");
    for (const std::string& page : pages_)
      xml.open("itemref").attribute("idref", pageId(page)).close();
    xml.closeAll();
    return out;
  }

  BookInfo info_;
  std::optional<ZipPackage> zip_;
  std::vector<std::string> pages_;  // file names in reading order
  std::vector<epub::TocEntry> toc_;
  bool hasTitlePage_ = false;
  int parts_ = 0;
  int chapters_ = 0;
};

}  // namespace

std::unique_ptr<FormatWriter> makeEpubWriter() { return std::make_unique<EpubWriter>(); }

}  // namespace oak::compile
