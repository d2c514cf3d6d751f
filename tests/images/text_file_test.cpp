/*
 * Tests DecodeTextFile, EncodeTextFile and NormalizeLineEnds. Decoding picks the encoding from a
 * byte order mark, falls back to Windows-1250 when there is none, and returns that encoding with
 * the text. Encoding to Windows-1250 gives no bytes at all when any character has no byte in the
 * code page. The tables pair bytes with the characters the tests expect, checked in both
 * directions.
 */
#include "images/text_file.h"

#include <gtest/gtest.h>

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TextFile, DetectsTheByteOrderMark) {
  struct Case {
    const char* what;
    Bytes bytes;
    TTextEncoding encoding;
    std::u16string text;
  };
  // An odd byte after a UTF-16 mark decodes to U+FFFD rather than being dropped, and empty input
  // is reported as Windows-1250.
  const Case cases[] = {
      {"UTF-8", {0xEF, 0xBB, 0xBF, 0xC5, 0x82, 'a'}, TTextEncoding::Utf8Bom, u"ła"},
      {"UTF-16 LE", {0xFF, 0xFE, 0x42, 0x01, 'a', 0}, TTextEncoding::Utf16LeBom, u"ła"},
      {"UTF-16 BE", {0xFE, 0xFF, 0x01, 0x42, 0, 'a'}, TTextEncoding::Utf16BeBom, u"ła"},
      {"Windows-1250", {0xB3, 0xB9, 0x9C, 'a'}, TTextEncoding::Ansi1250, u"łąśa"},
      {"empty", {}, TTextEncoding::Ansi1250, u""},
      {"odd UTF-16 tail", {0xFF, 0xFE, 'a', 0, 'b'}, TTextEncoding::Utf16LeBom, u"a\uFFFD"},
  };
  for (const auto& c : cases) {
    const auto decoded = DecodeTextFile(c.bytes);
    EXPECT_EQ(decoded.Encoding, c.encoding) << c.what;
    EXPECT_EQ(decoded.Text, c.text) << c.what;
  }
}

TEST(TextFile, PolishLettersOfWindows1250) {
  // Ą Ć Ę Ł Ń Ó Ś Ź Ż and their small forms, as the code page places them.
  const Bytes bytes = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF,
                       0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF};
  EXPECT_EQ(DecodeTextFile(bytes).Text, u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
  EXPECT_EQ(EncodeTextFile(u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż", TTextEncoding::Ansi1250), bytes);
}

TEST(TextFile, KnownBytesOfWindows1250BothWays) {
  struct Case {
    std::uint8_t byte;
    char16_t character;
  };
  const Case cases[] = {
      {0x8A, u'\u0160'},
      {0xA5, u'\u0104'},
      {0xB9, u'\u0105'},
      {0xEA, u'\u0119'},
      {0x80, u'\u20AC'},
      {0xA0, u'\u00A0'},
      {0x9F, u'\u017A'},
      {0xFF, u'\u02D9'},
      {0x96, u'\u2013'},
      {0xD7, u'\u00D7'},
      {0x41, u'A'},
      {0x7F, u'\u007F'},
      {0x00, u'\0'},
      // The bytes the code page leaves undefined stand for themselves.
      {0x81, u'\u0081'},
      {0x83, u'\u0083'},
      {0x88, u'\u0088'},
      {0x90, u'\u0090'},
      {0x98, u'\u0098'},
  };
  // Each byte is checked alone in both directions, so decoding and encoding must be exact inverses
  // for these entries.
  for (const auto& c : cases) {
    const Bytes byte = {c.byte};
    EXPECT_EQ(DecodeTextFile(byte).Text, std::u16string(1, c.character)) << int{c.byte};
    EXPECT_EQ(EncodeTextFile(std::u16string(1, c.character), TTextEncoding::Ansi1250), byte)
        << int{c.byte};
  }
}

// Decoding all 256 bytes and encoding the result must give the same bytes, so no two bytes may
// decode to one character and none, undefined ones included, may be lost.
TEST(TextFile, EveryByteOfTheCodePageReadsBack) {
  Bytes all(256);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<std::uint8_t>(b);
  const auto decoded = DecodeTextFile(all);
  EXPECT_EQ(EncodeTextFile(decoded.Text, TTextEncoding::Ansi1250), all);
}

TEST(TextFile, RoundTripsWithTheEncodingFound) {
  const std::u16string text = u"#setting\r\nNETNAME=`Zażółć` \U0001F600\r\n";
  for (auto encoding :
       {TTextEncoding::Utf8Bom, TTextEncoding::Utf16LeBom, TTextEncoding::Utf16BeBom}) {
    // A character outside the Basic Multilingual Plane round-trips through each marked encoding,
    // and decoding reports the encoding the bytes were written in.
    const auto bytes = EncodeTextFile(text, encoding);
    ASSERT_TRUE(bytes);
    const auto decoded = DecodeTextFile(*bytes);
    EXPECT_EQ(decoded.Text, text);
    EXPECT_EQ(decoded.Encoding, encoding);
  }
}

TEST(TextFile, CharactersOutsideWindows1250AreNotDroppedSilently) {
  // Compared against nullopt directly, this text must encode, while each text below contains a
  // character the code page has no byte for.
  EXPECT_FALSE(EncodeTextFile(u"€ ok", TTextEncoding::Ansi1250) == std::nullopt);
  EXPECT_EQ(EncodeTextFile(u"ñ", TTextEncoding::Ansi1250), std::nullopt);
  EXPECT_EQ(EncodeTextFile(u"\u4E2D", TTextEncoding::Ansi1250), std::nullopt);
  // Latin-1 characters whose numbers Windows-1250 gives to other letters (0xA5 is Ą, not ¥),
  // a number no byte stands for, and characters far outside the code page; a text that holds
  // one anywhere is refused whole, never cut.
  const std::u16string refused[] = {
      u"\u00A5", u"\u00F1",     u"\u00C3",    u"\u0080",    u"\u0100",
      u"\uFFFD", u"\U0001F600", u"abc\u00A5", u"\u00A5abc",
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(EncodeTextFile(refused[i], TTextEncoding::Ansi1250), std::nullopt) << "case " << i;
  }
}

TEST(TextFile, LineEndsBecomeCrLf) {
  // CR, LF and CRLF each become one CRLF, so "\n\r" is two line ends rather than one reversed
  // pair.
  EXPECT_EQ(NormalizeLineEnds(u"a\nb\r\nc\rd"), u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(NormalizeLineEnds(u"\r\n\r\n"), u"\r\n\r\n");
  EXPECT_EQ(NormalizeLineEnds(u"\n\r"), u"\r\n\r\n");
}

}  // namespace
}  // namespace trivane
