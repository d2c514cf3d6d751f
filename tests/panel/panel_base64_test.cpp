// The strict base64 of HTTP Basic credentials: one text per value, nothing loose.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "panel/panel_base64.h"

namespace trivane {
namespace {

// value is the decoded bytes, or nullopt where the text must be refused.
struct Base64Case {
  std::string text;
  std::optional<std::string> value;
};

class PanelBase64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(PanelBase64, DecodesOnlyCanonicalPaddedText) {
  EXPECT_EQ(DecodeBase64(GetParam().text), GetParam().value) << GetParam().text;
}

// Only whole padded groups of four from the standard alphabet pass, and their unused low bits must
// be zero, which refuses YR== and YWJ=. Empty text, missing or extra padding, data after padding,
// spaces, a line end and the letters - and _ are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelBase64,
    ::testing::Values(Base64Case{"YQ==", "a"}, Base64Case{"YWI=", "ab"}, Base64Case{"YWJj", "abc"},
                      Base64Case{"YWJjZA==", "abcd"}, Base64Case{"/+8=", "\xFF\xEF"},
                      Base64Case{"AAA=", std::string(2, '\0')}, Base64Case{"", std::nullopt},
                      Base64Case{"YQ", std::nullopt}, Base64Case{"YQ=", std::nullopt},
                      Base64Case{"YR==", std::nullopt}, Base64Case{"YWJ=", std::nullopt},
                      Base64Case{"Y===", std::nullopt}, Base64Case{"====", std::nullopt},
                      Base64Case{"YQ==YQ==", std::nullopt}, Base64Case{"YW=j", std::nullopt},
                      Base64Case{"YW Jj", std::nullopt}, Base64Case{"YWJj\n", std::nullopt},
                      Base64Case{"YW-_", std::nullopt}));

}  // namespace
}  // namespace trivane
