#include "images/text_file.h"

#include <iconv.h>

#include <array>
#include <unordered_map>

#include "link/utf16.h"

namespace trivane {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The code page as a table, taken once from the C library's converter. The five bytes the code
// page leaves undefined map to the character of the same number, as the systems that write
// these files do, so every byte reads back as it was.
struct CodePage1250 {
  std::array<char16_t, 256> toUnicode{};
  std::unordered_map<char16_t, std::uint8_t> fromUnicode;

  CodePage1250() {
    for (int b = 0; b < 256; ++b) toUnicode[b] = static_cast<char16_t>(b);
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (int b = 0x80; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof(out);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
            outLeft == 2) {
          toUnicode[b] = static_cast<char16_t>(out[0] | (out[1] << 8));
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
      iconv_close(cd);
    }
    for (int b = 0; b < 256; ++b) fromUnicode.emplace(toUnicode[b], static_cast<std::uint8_t>(b));
  }
};

const CodePage1250& Table() {
  static const CodePage1250 table;
  return table;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> bom) {
  return bytes.size() >= bom.size() && std::equal(bom.begin(), bom.end(), bytes.begin());
}

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto hi = bigEndian ? bytes[i] : bytes[i + 1];
    const auto lo = bigEndian ? bytes[i + 1] : bytes[i];
    text.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  if (bytes.size() % 2 != 0) text.push_back(kReplacement);
  return text;
}

void AppendUtf16(std::vector<std::uint8_t>& out, std::u16string_view text, bool bigEndian) {
  for (char16_t c : text) {
    const auto hi = static_cast<std::uint8_t>(c >> 8), lo = static_cast<std::uint8_t>(c);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
}

}  // namespace

TDecodedText DecodeTextFile(std::span<const std::uint8_t> bytes) {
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
  const auto& table = Table();
  std::u16string text(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = table.toUnicode[bytes[i]];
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
  const auto& table = Table();
  out.reserve(text.size());
  for (char16_t c : text) {
    const auto found = table.fromUnicode.find(c);
    if (found == table.fromUnicode.end()) return std::nullopt;
    out.push_back(found->second);
  }
  return out;
}

std::u16string NormalizeLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace trivane
