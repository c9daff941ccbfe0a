/*
 * Checks the XML output at two levels, both of which append to a string the caller owns. A table
 * of cases covers the escaping of text, including bytes that are not valid UTF-8, and two tests
 * then chain calls on the element writer and compare the whole output.
 */
#include "compile/xml_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace oak::compile {
namespace {

// The texts are std::string so that an input may contain a zero byte.
struct EscapeCase {
  const char* name;
  std::string in;
  std::string out;
};

class AppendEscaped : public testing::TestWithParam<EscapeCase> {};

TEST_P(AppendEscaped, WritesWhatXmlAllows) {
  // Starting from "x" shows that the function appends and keeps what is already there.
  std::string out = "x";
  appendEscaped(out, GetParam().in);
  EXPECT_EQ(out, "x" + GetParam().out);
}

// The zero byte makes the explicit length of 9 necessary, and literals are split where the next
// letter would be read as a hex digit. Invalid bytes vanish without a substitute, but the valid
// byte after them stays: C3 followed by "(" leaves "(". C0 BC is an overlong "<" and must not turn
// into one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendEscaped,
    testing::Values(EscapeCase{"Markup", "<a> & \"b\" 'c' ]]>",
                               "&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; ]]&gt;"},
                    EscapeCase{"KeptControls", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
                    EscapeCase{"DroppedControls",
                               std::string("a\0b\x01\x08\x0B\x0C\x1F"
                                           "c",
                                           9),
                               "abc"},
                    EscapeCase{"NonCharacters",
                               "a\xEF\xBF\xBE\xEF\xBF\xBF"
                               "b\xEF\xBF\xBD",
                               "ab\xEF\xBF\xBD"},
                    EscapeCase{"NonLatin", "Αθήνα 東京 שלום 😀", "Αθήνα 東京 שלום 😀"},
                    EscapeCase{"LoneContinuation",
                               "a\x80"
                               "b",
                               "ab"},
                    EscapeCase{"TruncatedSequence", "a\xE6\x9D", "a"},
                    EscapeCase{"BadContinuation", "a\xC3(b", "a(b"},
                    EscapeCase{"Overlong",
                               "a\xC0\xBC"
                               "b\xE0\x80\xBC",
                               "ab"},
                    EscapeCase{"EncodedSurrogates",
                               "a\xED\xA0\x80\xED\xBF\xBF"
                               "b",
                               "ab"},
                    EscapeCase{"BeyondUnicode",
                               "a\xF4\x90\x80\x80\xF8\x88\x80\x80\x80"
                               "b",
                               "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlWriter, NestsEscapesAndClosesEmptyElements) {
  std::string out;
  XmlWriter xml(out);
  xml.declaration();
  xml.open("a").attribute("t", "1 < 2 \"q\"\t");
  xml.open("b").close();
  xml.open("c").text("x & y").close();
  // The forbidden character is dropped but the attribute stays, with an empty value.
  xml.open("d").attribute("k", "v").attribute("m", "\x01");
  xml.closeAll();
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<a t=\"1 &lt; 2 &quot;q&quot;&#9;\"><b/><c>x &amp; y</c><d k=\"v\" m=\"\"/></a>");
}

TEST(XmlWriter, IgnoresAnAttributeAfterContentAndAnExtraClose) {
  std::string out;
  XmlWriter xml(out);
  // Text ends the start tag, so the late attribute has no place to go and is ignored. The second
  // close finds nothing open and must add nothing.
  xml.open("a").text("t").attribute("late", "1").close().close();
  EXPECT_EQ(out, "<a>t</a>");
}

}  // namespace
}  // namespace oak::compile
