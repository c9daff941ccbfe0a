#pragma once
// Writes well-formed XML into a string: element names and attribute names
// are the caller's constants; text and attribute values are escaped, and
// characters XML 1.0 forbids are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace oak::compile {

class XmlWriter {
 public:
  explicit XmlWriter(std::string& out) : out_(out) {}
  void declaration();  // <?xml version="1.0" encoding="UTF-8"?>
  XmlWriter& open(std::string_view name);
  // Only between open() and the element's first child or text.
  XmlWriter& attribute(std::string_view name, std::string_view value);
  XmlWriter& text(std::string_view text);
  XmlWriter& close();  // the innermost open element; <x/> when empty
  void closeAll();

 private:
  void endStartTag();
  std::string& out_;
  std::vector<std::string> open_;
  bool inStartTag_ = false;
};

// `text` escaped for XML text or a double-quoted attribute, with forbidden
// characters (C0 controls but tab, line feed and return; U+FFFE, U+FFFF;
// invalid UTF-8) dropped.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace oak::compile
