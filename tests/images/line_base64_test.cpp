/*
 * Runs each known byte string through EncodeLineBase64 and DecodeLineBase64. It checks that
 * encoding gives the expected text and that decoding that text gives the original bytes.
 */
#include "images/line_base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trivane {
namespace {

struct Base64Case {
  std::string bytes;
  const char* text;
};

// RFC 4648 section 10, and bytes that use the last two letters of the alphabet.
const Base64Case kCases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\x00\x00\x00", 3), "AAAA"},
};

class LineBase64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(LineBase64, EncodesAndDecodesTheKnownText) {
  const std::string& bytes = GetParam().bytes;
  std::string text;
  // The encoder takes a raw byte pointer and a length, so the string's characters are read as
  // bytes; the empty case passes size zero.
  EncodeLineBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), text);
  EXPECT_EQ(text, GetParam().text);
  std::vector<std::uint8_t> decoded;
  DecodeLineBase64(GetParam().text, decoded);
  EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, LineBase64, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace trivane
