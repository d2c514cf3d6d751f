/*
 * Converts between file text, whose lines each end in CRLF including the last, and preview text
 * with bare LF and no trailing break. Files are read and written as raw bytes around
 * DecodeTextFile and EncodeTextFile.
 */
#include "workflow/text_file_io.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace trivane {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

bool IsBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

}  // namespace

std::u16string PreviewTextOf(std::u16string_view fileText) {
  std::u16string text = NormalizeLineEnds(fileText);
  // Drops one final CRLF, so "a\r\nb\r\n" previews as "a\nb"; FileTextOf adds it back.
  if (text.ends_with(kCrLf)) text.resize(text.size() - kCrLf.size());
  std::u16string preview;
  preview.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CRLF pair becomes LF; any other character, a lone CR included, is copied as it is.
    if (text.compare(i, kCrLf.size(), kCrLf) == 0) {
      preview += u'\n';
      ++i;
    } else {
      preview += text[i];
    }
  }
  return preview;
}

std::u16string FileTextOf(std::u16string_view previewText) {
  // An empty preview gives an empty file, not a lone CRLF.
  if (previewText.empty()) return {};
  std::u16string text;
  text.reserve(previewText.size() + previewText.size() / 16 + 2);
  for (std::size_t i = 0; i < previewText.size(); ++i) {
    const char16_t c = previewText[i];
    if (!IsBreak(c)) {
      text += c;
      continue;
    }
    // CR followed by LF counts as one break; every other break character, U+2028 and U+2029
    // included, becomes its own CRLF.
    if (c == u'\r' && i + 1 < previewText.size() && previewText[i + 1] == u'\n') ++i;
    text += kCrLf;
  }
  text += kCrLf;
  return text;
}

std::optional<TDecodedText> ReadTextFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<char> chars((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  const std::vector<std::uint8_t> bytes(chars.begin(), chars.end());
  return DecodeTextFile(bytes);
}

TTextSave SaveTextFile(const std::filesystem::path& path, std::u16string_view fileText,
                       TTextEncoding encoding) {
  TTextSave outcome = TTextSave::Saved;
  std::optional<std::vector<std::uint8_t>> bytes = EncodeTextFile(fileText, encoding);
  // Text the requested encoding cannot hold is retried as UTF-8 with BOM and reported as
  // SavedAsUtf8.
  if (!bytes) {
    bytes = EncodeTextFile(fileText, TTextEncoding::Utf8Bom);
    outcome = TTextSave::SavedAsUtf8;
  }
  if (!bytes) return TTextSave::NotWritten;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes->data()),
             static_cast<std::streamsize>(bytes->size()));
  file.close();
  // Tested after close, so a failed open, write or flush all end as NotWritten.
  if (!file) return TTextSave::NotWritten;
  return outcome;
}

}  // namespace trivane
