#pragma once

// Text configuration files as they come from the field: with a UTF-8 or UTF-16 byte-order mark,
// or without one in Windows-1250, the ANSI code page of the systems that wrote them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trivane {

enum class TTextEncoding {
  Ansi1250,    // no byte-order mark
  Utf8Bom,     // EF BB BF
  Utf16LeBom,  // FF FE
  Utf16BeBom,  // FE FF
};

struct TDecodedText {
  std::u16string Text;
  TTextEncoding Encoding = TTextEncoding::Ansi1250;
};

// Decodes a whole file. Malformed sequences (a cut UTF-8 sequence, an odd trailing byte of
// UTF-16) become U+FFFD rather than failing, so a damaged file still shows what it holds.
TDecodedText DecodeTextFile(std::span<const std::uint8_t> bytes);

// Encodes with the byte-order mark of `encoding`. Empty when a character has no Windows-1250
// byte, so that nothing is lost silently: the caller decides where such a text goes.
std::optional<std::vector<std::uint8_t>> EncodeTextFile(std::u16string_view text,
                                                        TTextEncoding encoding);

// Every line break (CR LF, a lone LF or a lone CR) as CR LF, the form the configuration
// language splits lines on.
std::u16string NormalizeLineEnds(std::u16string_view text);

}  // namespace trivane
