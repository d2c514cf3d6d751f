/*
 * Converts whole text files between bytes and UTF-16. DecodeTextFile chooses the encoding by
 * byte-order mark and otherwise maps each byte through a Windows-1250 table. EncodeTextFile writes
 * the mark and the body. For Windows-1250 it looks each character up by binary search in a copy of
 * the table sorted by character, and it rejects the whole text over any character that has no
 * byte. NormalizeLineEnds rewrites every line break as CR LF.
 */
#include "images/text_file.h"

#include <algorithm>
#include <array>

#include "link/utf16.h"

namespace trivane {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1250 above ASCII: byte 0x80 + i is the character kUpperHalf[i]. The five bytes the code
// page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for the character of the same
// number, as the systems that write these files read them, so every byte reads back as it was.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

struct UpperByte {
  char16_t character;
  std::uint8_t byte;
};

// The same 128 pairs ordered by character, for encoding by binary search.
constexpr std::array<UpperByte, 128> SortByCharacter() {
  // Byte 0x80 + i is paired with the table entry at i, so sorting the pairs keeps each character
  // with its byte.
  std::array<UpperByte, 128> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = {kUpperHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  // std::sort is constexpr from C++20, so this sorting runs while kUpperByCharacter is built as a
  // constant.
  std::sort(pairs.begin(), pairs.end(),
            [](UpperByte a, UpperByte b) { return a.character < b.character; });
  return pairs;
}

constexpr std::array<UpperByte, 128> kUpperByCharacter = SortByCharacter();

// Two bytes for one character would make encoding ambiguous, and a character below 0x80 would
// shadow ASCII.
static_assert(std::adjacent_find(kUpperByCharacter.begin(), kUpperByCharacter.end(),
                                 [](UpperByte a, UpperByte b) {
                                   return a.character == b.character;
                                 }) == kUpperByCharacter.end());
// After sorting, front() holds the smallest character, so this checks all 128 entries at once.
static_assert(kUpperByCharacter.front().character >= 0x80);

char16_t CharacterOf(std::uint8_t byte) {
  // Bytes below 0x80 are ASCII and map to the same number.
  return byte < 0x80 ? char16_t{byte} : kUpperHalf[byte - 0x80];
}

// Empty when Windows-1250 has no byte for `c`.
std::optional<std::uint8_t> ByteOf(char16_t c) {
  // ASCII needs no search and is never looked up in the upper table.
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  const auto found =
      std::lower_bound(kUpperByCharacter.begin(), kUpperByCharacter.end(), c,
                       [](UpperByte pair, char16_t key) { return pair.character < key; });
  // lower_bound gives the first pair not below c; if that pair holds a different character, c has
  // no byte.
  if (found == kUpperByCharacter.end() || found->character != c) return std::nullopt;
  return found->byte;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> bom) {
  // Input shorter than the mark does not match, so an empty file decodes as empty Windows-1250
  // text.
  return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
}

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  // Stopping at i + 1 < size keeps an odd final byte from being read as half a pair. Example: with
  // 5 bytes, pairs start at 0 and 2, and byte 4 becomes the replacement character.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto hi = bigEndian ? bytes[i] : bytes[i + 1];
    const auto lo = bigEndian ? bytes[i + 1] : bytes[i];
    // Code units are stored as read, without checking that surrogates pair up.
    text.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  if (bytes.size() % 2 != 0) text.push_back(kReplacement);
  return text;
}

void AppendUtf16(std::vector<std::uint8_t>& out, std::u16string_view text, bool bigEndian) {
  for (char16_t c : text) {
    // A big-endian code unit is written as its high byte, then its low byte; little-endian
    // reverses the two.
    const auto hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
}

}  // namespace

TDecodedText DecodeTextFile(std::span<const std::uint8_t> bytes) {
  // Only the bytes after the mark are decoded, so the mark never appears in Text.
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
    const auto body = bytes.subspan(3);
    return {Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(body.data()), body.size())),
            TTextEncoding::Utf8Bom};
  }
  if (StartsWith(bytes, {0xFF, 0xFE})) {
    return {DecodeUtf16(bytes.subspan(2), false), TTextEncoding::Utf16LeBom};
  }
  if (StartsWith(bytes, {0xFE, 0xFF})) {
    return {DecodeUtf16(bytes.subspan(2), true), TTextEncoding::Utf16BeBom};
  }
  // Windows-1250 is one character per byte, so the text is sized to the byte count and filled in
  // place.
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = CharacterOf(bytes[i]);
  return {std::move(text), TTextEncoding::Ansi1250};
}

std::optional<std::vector<std::uint8_t>> EncodeTextFile(std::u16string_view text,
                                                        TTextEncoding encoding) {
  std::vector<std::uint8_t> out;
  switch (encoding) {
    case TTextEncoding::Utf8Bom: {
      out = {0xEF, 0xBB, 0xBF};
      const std::string utf8 = Utf16ToUtf8(text);
      out.insert(out.end(), utf8.begin(), utf8.end());
      // The UTF-8 and UTF-16 branches return a value for every text; only Windows-1250 can come
      // back empty.
      return out;
    }
    case TTextEncoding::Utf16LeBom:
      out = {0xFF, 0xFE};
      AppendUtf16(out, text, false);
      return out;
    case TTextEncoding::Utf16BeBom:
      out = {0xFE, 0xFF};
      AppendUtf16(out, text, true);
      return out;
    case TTextEncoding::Ansi1250:
      break;
  }
  // Only TTextEncoding::Ansi1250 reaches this loop, through the break above.
  out.reserve(text.size());
  for (char16_t c : text) {
    const auto byte = ByteOf(c);
    // One unmappable character discards everything encoded so far; no partial output is returned.
    if (!byte) return std::nullopt;
    out.push_back(*byte);
  }
  return out;
}

std::u16string NormalizeLineEnds(std::u16string_view text) {
  std::u16string out;
  // The extra sixteenth is room for the CRs or LFs that get added.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      // CR LF is taken as one break, while LF CR counts as two. Example: "a\rb\nc\r\n" becomes
      // "a\r\nb\r\nc\r\n", and "\n\r" becomes two CR LF.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace trivane
