// The book as a PDF: Pango shapes and breaks the text, Cairo streams each
// page to the file as soon as it is full, so no more than one page is held.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "compile/format_writer.h"
#include "compile/manuscript_text.h"
#include "compile/preset_style.h"

namespace oak::compile {

namespace {

struct LayoutUnref {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutUnref>;

struct AttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;

// One way of setting text: a layout kept for every paragraph set this way,
// the column's left edge and the height each of its lines takes.
struct Column {
  LayoutPtr layout;
  double x = 0;
  double lineHeight = 0;
};

struct ColumnStyle {
  double size = 12;
  double lineHeight = 24;
  double inset = 0;  // from each side of the text block
  double width = 0;  // 0: the text block less the insets
  bool bold = false;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  bool justify = false;
};

bool blankText(const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    if (span.text.find_first_not_of(" \t") != std::string::npos) return false;
  }
  return true;
}

double units(int pangoUnits) { return pango_units_to_double(pangoUnits); }

class PdfWriter final : public FormatWriter {
 public:
  ~PdfWriter() override { close(); }
  Status begin(const BookInfo& info, const std::filesystem::path& out) override;
  Status chapter(const Chapter& chapter) override;
  Status finish() override;

 private:
  static cairo_status_t writeChunk(void* self, const unsigned char* data, unsigned int length);
  Column makeColumn(const ColumnStyle& style);
  void setPiece(Column& column, std::string_view text, const std::vector<Span>& spans,
                std::size_t from, std::size_t to);
  void setText(Column& column, std::string_view text) {
    setPiece(column, text, {}, 0, text.size());
  }
  void flow(Column& column, const std::vector<Span>& spans, double indent = 0);
  void flowText(Column& column, std::string_view text) {
    flow(column, {Span{.text = std::string(text)}});
  }
  void drawLine(const Column& column, PangoLayoutIter* iter, double top);
  int placeLines(const Column& column, bool holdLast);
  void drawAt(const Column& column, double top);
  void newPage();
  void endPage();
  void drawFurniture();
  void manuscriptFirstPage();
  void bookTitlePage();
  void partPage(const std::string& part);
  void chapterOpening(const Chapter& chapter);
  void block(const Block& block);
  int addOutline(int parent, const std::string& name, int flags);
  Status health() const;
  void close();

  BookInfo info_;
  std::filesystem::path out_;
  PageGeometry page_;
  Typography type_;
  std::FILE* file_ = nullptr;
  int writeErrno_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  Column body_, quote_, centred_, heading_, contact_, furniture_;
  int pageNumber_ = 0;
  bool pageOpen_ = false;
  double y_ = 0;
  bool indentNext_ = true;
  bool continueOnFirstPage_ = false;
  int outlinePart_ = CAIRO_PDF_OUTLINE_ROOT;
};

cairo_status_t PdfWriter::writeChunk(void* self, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<PdfWriter*>(self);
  if (std::fwrite(data, 1, length, writer->file_) == length) return CAIRO_STATUS_SUCCESS;
  writer->writeErrno_ = errno != 0 ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

Status PdfWriter::begin(const BookInfo& info, const std::filesystem::path& out) {
  close();
  info_ = info;
  out_ = out;
  page_ = pageGeometry(info.paper);
  type_ = typography(info);
  file_ = std::fopen(out.c_str(), "wb");
  if (file_ == nullptr) return fail(systemError("create", out.string(), errno));
  surface_ = cairo_pdf_surface_create_for_stream(writeChunk, this, page_.width, page_.height);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Oakscribe");
  cr_ = cairo_create(surface_);

  const double single = type_.size * 1.2;
  body_ =
      makeColumn({.size = type_.size, .lineHeight = type_.lineHeight(), .justify = type_.justify});
  quote_ = makeColumn({.size = type_.size,
                       .lineHeight = type_.lineHeight(),
                       .inset = type_.quoteInset,
                       .justify = type_.justify});
  centred_ = makeColumn(
      {.size = type_.size, .lineHeight = type_.lineHeight(), .align = PANGO_ALIGN_CENTER});
  heading_ = makeColumn({.size = type_.titleSize,
                         .lineHeight = std::max(type_.lineHeight(), type_.titleSize * 1.35),
                         .bold = true,
                         .align = PANGO_ALIGN_CENTER});
  contact_ =
      makeColumn({.size = type_.size, .lineHeight = single, .width = page_.textWidth() * 0.6});
  furniture_ = makeColumn({.size = type_.size, .lineHeight = single});

  if (info.preset == Preset::Manuscript) {
    manuscriptFirstPage();
  } else if (info.titlePage) {
    bookTitlePage();
  }
  return health();
}

Column PdfWriter::makeColumn(const ColumnStyle& style) {
  Column column{LayoutPtr(pango_cairo_create_layout(cr_)), page_.margin + style.inset,
                style.lineHeight};
  PangoLayout* layout = column.layout.get();
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, type_.family.c_str());
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const double width = style.width > 0 ? style.width : page_.textWidth() - 2 * style.inset;
  pango_layout_set_width(layout, pango_units_from_double(width));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_auto_dir(layout, TRUE);
  pango_layout_set_alignment(layout, style.align);
  pango_layout_set_justify(layout, style.justify);
  return column;
}

// Formatting goes in as attributes, never as markup, so no text of the book
// is ever read as an instruction. The layout gets text[from, to), with the
// spans' formatting where they overlap it.
void PdfWriter::setPiece(Column& column, std::string_view text, const std::vector<Span>& spans,
                         std::size_t from, std::size_t to) {
  AttrListPtr attrs(pango_attr_list_new());
  if (!info_.language.empty()) {
    pango_attr_list_insert(
        attrs.get(), pango_attr_language_new(pango_language_from_string(info_.language.c_str())));
  }
  pango_attr_list_insert(attrs.get(), pango_attr_insert_hyphens_new(type_.hyphenate));
  std::size_t spanStart = 0;
  for (const Span& span : spans) {
    const std::size_t start = std::max(spanStart, from);
    spanStart += span.text.size();
    const std::size_t end = std::min(spanStart, to);
    if (start >= end || (!span.italic && !span.bold)) continue;
    auto add = [&](PangoAttribute* attr) {
      attr->start_index = static_cast<guint>(start - from);
      attr->end_index = static_cast<guint>(end - from);
      pango_attr_list_insert(attrs.get(), attr);
    };
    if (span.italic) add(pango_attr_style_new(PANGO_STYLE_ITALIC));
    if (span.bold) add(pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  }
  pango_layout_set_text(column.layout.get(), text.data() + from, static_cast<int>(to - from));
  pango_layout_set_attributes(column.layout.get(), attrs.get());
}

// Pango lays out a paragraph whole, in time and memory that grow faster than
// its length; a long one goes in pieces, each starting where the line the
// piece before could not finish starts, so the lines come out the same.
constexpr std::size_t kPieceBytes = 16 * 1024;

void PdfWriter::flow(Column& column, const std::vector<Span>& spans, double indent) {
  std::string text;
  for (const Span& span : spans) text += span.text;
  std::size_t from = 0;
  do {
    std::size_t to = std::min(text.size(), from + kPieceBytes);
    while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) --to;
    setPiece(column, text, spans, from, to);
    pango_layout_set_indent(column.layout.get(), pango_units_from_double(from == 0 ? indent : 0));
    const int held = placeLines(column, to < text.size());
    from = held > 0 ? from + static_cast<std::size_t>(held) : to;
  } while (from < text.size());
}

// Each line sits in the middle of its own fixed height, so the spacing holds
// whatever font a line falls back to.
void PdfWriter::drawLine(const Column& column, PangoLayoutIter* iter, double top) {
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(iter, nullptr, &logical);
  const double ascent = units(pango_layout_iter_get_baseline(iter) - logical.y);
  const double baseline = top + (column.lineHeight - units(logical.height)) / 2 + ascent;
  cairo_move_to(cr_, column.x + units(logical.x), baseline);
  pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(iter));
}

// Places the layout's lines from the current height down, page by page. With
// `holdLast` its last line is left for the next piece: the answer is where
// that line starts, or -1 when every line was placed.
int PdfWriter::placeLines(const Column& column, bool holdLast) {
  PangoLayoutIter* iter = pango_layout_get_iter(column.layout.get());
  int held = -1;
  do {
    if (holdLast && pango_layout_iter_at_last_line(iter)) {
      held = pango_layout_iter_get_line_readonly(iter)->start_index;
      if (held > 0) break;
    }
    if (!pageOpen_ || y_ + column.lineHeight > page_.textBottom() + 0.01) newPage();
    drawLine(column, iter, y_);
    y_ += column.lineHeight;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return held;
}

void PdfWriter::drawAt(const Column& column, double top) {
  PangoLayoutIter* iter = pango_layout_get_iter(column.layout.get());
  do {
    drawLine(column, iter, top);
    top += column.lineHeight;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

void PdfWriter::newPage() {
  endPage();
  ++pageNumber_;
  pageOpen_ = true;
  y_ = page_.margin;
  drawFurniture();
}

void PdfWriter::endPage() {
  if (!pageOpen_) return;
  cairo_show_page(cr_);
  pageOpen_ = false;
}

// The running header of a manuscript from its second page; a book's page
// number at the foot of every page but its title page.
void PdfWriter::drawFurniture() {
  const double halfMargin = page_.margin / 2;
  if (info_.preset == Preset::Manuscript) {
    if (pageNumber_ < 2) return;
    setText(furniture_, runningHeader(info_, pageNumber_));
    pango_layout_set_alignment(furniture_.layout.get(), PANGO_ALIGN_RIGHT);
    drawAt(furniture_, halfMargin - furniture_.lineHeight / 2);
    return;
  }
  if (pageNumber_ == 1 && info_.titlePage) return;
  setText(furniture_, std::to_string(pageNumber_));
  pango_layout_set_alignment(furniture_.layout.get(), PANGO_ALIGN_CENTER);
  drawAt(furniture_, page_.height - halfMargin - furniture_.lineHeight / 2);
}

void PdfWriter::manuscriptFirstPage() {
  newPage();
  const Contact& contact = info_.contact;
  std::vector<std::string> lines{contact.realName};
  lines.insert(lines.end(), contact.addressLines.begin(), contact.addressLines.end());
  lines.push_back(contact.phone);
  lines.push_back(contact.email);
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    flowText(contact_, line);
  }
  setText(furniture_, aboutWords(info_.words));
  pango_layout_set_alignment(furniture_.layout.get(), PANGO_ALIGN_RIGHT);
  drawAt(furniture_, page_.margin);

  y_ = std::max(y_ + type_.lineHeight(), page_.thirdDown());
  flowText(centred_, info_.title);
  if (!info_.author.empty()) {
    flowText(centred_, "by " + info_.author);
  }
  // Without a title page of its own the story starts under the byline.
  continueOnFirstPage_ = !info_.titlePage;
}

void PdfWriter::bookTitlePage() {
  newPage();
  y_ = page_.thirdDown();
  flowText(heading_, info_.title);
  if (!info_.author.empty()) {
    y_ += type_.lineHeight();
    flowText(centred_, info_.author);
  }
}

void PdfWriter::partPage(const std::string& part) {
  newPage();
  y_ = page_.thirdDown();
  outlinePart_ = addOutline(CAIRO_PDF_OUTLINE_ROOT, part, CAIRO_PDF_OUTLINE_FLAG_OPEN);
  flowText(heading_, part);
}

// An entry of the viewer's outline that opens the current page at the
// current height.
int PdfWriter::addOutline(int parent, const std::string& name, int flags) {
  char x[G_ASCII_DTOSTR_BUF_SIZE];
  char y[G_ASCII_DTOSTR_BUF_SIZE];
  const std::string link = "page=" + std::to_string(pageNumber_) + " pos=[" +
                           g_ascii_dtostr(x, sizeof x, page_.margin) + " " +
                           g_ascii_dtostr(y, sizeof y, y_) + "]";
  return cairo_pdf_surface_add_outline(surface_, parent, name.c_str(), link.c_str(),
                                       static_cast<cairo_pdf_outline_flags_t>(flags));
}

void PdfWriter::chapterOpening(const Chapter& chapter) {
  if (continueOnFirstPage_) {
    continueOnFirstPage_ = false;
    y_ += type_.lineHeight();
  } else {
    newPage();
    y_ = page_.thirdDown();
  }
  if (!chapter.title.empty()) {
    addOutline(outlinePart_, chapter.title, 0);
    flowText(heading_, chapter.title);
    y_ += type_.lineHeight();
  }
  indentNext_ = type_.indentAfterBreak;
}

void PdfWriter::block(const Block& block) {
  switch (block.kind) {
    case BlockKind::Paragraph:
      if (blankText(block.spans)) return;
      flow(body_, block.spans, indentNext_ ? type_.indent : 0);
      indentNext_ = true;
      return;
    case BlockKind::Quote:
      if (blankText(block.spans)) return;
      flow(quote_, block.spans);
      indentNext_ = true;
      return;
    case BlockKind::Heading:
      if (blankText(block.spans)) return;
      if (y_ > page_.margin) y_ += type_.lineHeight() / 2;  // set apart from the text above
      flow(heading_, block.spans);
      break;
    case BlockKind::SceneBreak:
      flowText(centred_, info_.sceneBreak.empty() ? "#" : info_.sceneBreak);
      break;
  }
  indentNext_ = type_.indentAfterBreak;
}

Status PdfWriter::chapter(const Chapter& chapter) {
  if (cr_ == nullptr) return fail("the PDF was not begun");
  if (!chapter.part.empty()) partPage(chapter.part);
  chapterOpening(chapter);
  for (const Block& each : chapter.blocks) block(each);
  return health();
}

Status PdfWriter::finish() {
  if (cr_ == nullptr) return fail("the PDF was not begun");
  if (info_.preset == Preset::Manuscript) {
    y_ += type_.lineHeight();
    flowText(centred_, "END");
  }
  if (pageNumber_ == 0) newPage();  // a PDF has at least one page
  endPage();
  cairo_surface_finish(surface_);
  Status status = health();
  close();
  if (status && writeErrno_ != 0) return fail(systemError("write", out_.string(), writeErrno_));
  return status;
}

Status PdfWriter::health() const {
  if (writeErrno_ != 0) return fail(systemError("write", out_.string(), writeErrno_));
  const cairo_status_t status = cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS
                                    ? cairo_surface_status(surface_)
                                    : cairo_status(cr_);
  if (status != CAIRO_STATUS_SUCCESS) {
    return fail(std::string("could not draw the PDF: ") + cairo_status_to_string(status));
  }
  return {};
}

// Closing flushes what Cairo still holds; a failed flush or close is kept as
// the write error.
void PdfWriter::close() {
  for (Column* column : {&body_, &quote_, &centred_, &heading_, &contact_, &furniture_}) {
    *column = Column{};
  }
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  if (file_ != nullptr && std::fclose(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno;
  file_ = nullptr;
}

}  // namespace

std::unique_ptr<FormatWriter> makePdfWriter() { return std::make_unique<PdfWriter>(); }

}  // namespace oak::compile
