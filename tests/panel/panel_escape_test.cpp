// Diagnostic texts: control characters and broken UTF-8 of a request are escaped, everything a
// well-behaved client sends is shown exactly as before.

#include <gtest/gtest.h>

#include <string>

#include "link/utf16.h"
#include "panel/panel_escape.h"
#include "panel/panel_tags.h"

namespace trivane {
namespace {

struct EscapeCase {
  std::string text;
  std::string shown;
};

class PanelEscapeControlBytes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(PanelEscapeControlBytes, EscapesControlsAndBrokenUtf8Only) {
  EXPECT_EQ(EscapeControlBytes(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelEscapeControlBytes,
    ::testing::Values(
        EscapeCase{"", ""}, EscapeCase{"<d1=h> <t0=a\\3Cb>", "<d1=h> <t0=a\\3Cb>"},
        // Polish letters, the euro sign, a no-break space and a four-byte character stay.
        EscapeCase{"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC\xC2\xA0\xF0\x9F\x98\x80",
                   "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC\xC2\xA0\xF0\x9F\x98\x80"},
        EscapeCase{"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        EscapeCase{"a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        EscapeCase{std::string("x\0y", 3), "x\\x00y"}, EscapeCase{"\x7F", "\\x7F"},
        // C1 controls, such as the one-character CSI, by their code.
        EscapeCase{"\xC2\x9B"
                   "2J\xC2\x85",
                   "\\x9B2J\\x85"},
        // Bytes outside valid UTF-8: stray, overlong, surrogate, past U+10FFFF, cut short.
        EscapeCase{"\x80\xFF", "\\x80\\xFF"}, EscapeCase{"\xC0\xAF", "\\xC0\\xAF"},
        EscapeCase{"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        EscapeCase{"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        EscapeCase{"\xE2\x82", "\\xE2\\x82"}, EscapeCase{"\xE2\x82\x1B", "\\xE2\\x82\\x1B"}));

struct TargetCase {
  std::string target;
  std::string shown;
};

class PanelDiagnosticRequest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PanelDiagnosticRequest, KeepsOnlyTheSeparatorsBetweenParts) {
  EXPECT_EQ(DiagnosticRequestTextFromTarget(GetParam().target), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelDiagnosticRequest,
    ::testing::Values(TargetCase{"/trivane.cgi", ""}, TargetCase{"/trivane.cgi?&&", ""},
                      TargetCase{"/trivane.cgi?%1B%5B2J&%3Cm0%3F%3E", "\\x1B[2J\r\n<m0?>\r\n"},
                      // A line break decoded inside a part cannot start a line of its own.
                      TargetCase{"/trivane.cgi?a%0D%0ADocument:+/x", "a\\x0D\\x0ADocument: /x\r\n"},
                      TargetCase{"/trivane.cgi?%C5%82%C2%9B%FF", "\xC5\x82\\x9B\xEF\xBF\xBD\r\n"}));

// For requests without control characters the diagnostic is the request text as it always was.
TEST(PanelDiagnosticRequest, WellBehavedRequestsAreShownUnchanged) {
  for (const char* target :
       {"/trivane.cgi?%3Cd1%3Dh%3E&%3Cd1%3Dl%3E", "/trivane2.cgi?<m0?><a1=1,5>&<t3=a\\3Cb>",
        "/x?a+b&&%C5%82%E2%82%AC", "/trivane.cgi?%zz%4", "/trivane.cgi"}) {
    const std::u16string text = RequestTextFromTarget(target);
    EXPECT_EQ(DiagnosticRequestTextFromTarget(target), Utf16ToUtf8(text)) << target;
    EXPECT_EQ(DiagnosticRequestText(text), Utf16ToUtf8(text)) << target;
  }
}

struct TextCase {
  std::u16string text;
  std::string shown;
};

class PanelDiagnosticRequestText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PanelDiagnosticRequestText, KeepsEveryLineBreakPairAndEscapesTheRest) {
  EXPECT_EQ(DiagnosticRequestText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelDiagnosticRequestText,
    ::testing::Values(TextCase{u"", ""}, TextCase{u"<m0?>\r\n<d1=h>\r\n", "<m0?>\r\n<d1=h>\r\n"},
                      TextCase{u"a\rb\nc\r\n", "a\\x0Db\\x0Ac\r\n"},
                      TextCase{u"\x1B]0;title\x07\r\n", "\\x1B]0;title\\x07\r\n"},
                      TextCase{u"no end\x7F", "no end\\x7F"},
                      TextCase{u"\u0142\u0085\r\n", "\xC5\x82\\x85\r\n"}));

}  // namespace
}  // namespace trivane
