/*
 * Makes request text fit for a terminal. DecodeOne walks UTF-8 one sequence at a time, and
 * EscapeControlBytes copies valid non-control sequences and escapes the rest. The diagnostic
 * functions convert UTF-16 parts or lines to UTF-8, escape them and join them with CR LF, the only
 * bytes left unescaped as controls.
 */
#include "panel/panel_escape.h"

#include <cstddef>
#include <cstdint>

#include "link/utf16.h"
#include "panel/panel_tags.h"

namespace trivane {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

bool IsControl(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void AppendEscape(std::string& out, std::uint32_t code) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[(code >> 4) & 0xF]);
  out.push_back(kHex[code & 0xF]);
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of Text and its code; 0 when the first
// byte starts none (a stray continuation, an overlong form, a surrogate, a code past U+10FFFF
// or a cut sequence).
std::size_t DecodeOne(std::string_view text, std::uint32_t& code) {
  // Text must hold at least one byte, which the caller's loop ensures.
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) {
    code = b0;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
    // These narrowed ranges reject what the lead byte alone cannot. E0 needs A0 or more (no
    // overlong form), ED at most 9F (no surrogate), F0 at least 90 and F4 at most 8F (nothing past
    // U+10FFFF).
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  const auto b1 = static_cast<unsigned char>(text[1]);
  if (b1 < low || b1 > high) return 0;
  code = (code << 6) | (b1 & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(b)) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  return length;
}

}  // namespace

std::string EscapeControlBytes(std::string_view Utf8Text) {
  std::string out;
  out.reserve(Utf8Text.size());
  while (!Utf8Text.empty()) {
    std::uint32_t code = 0;
    const std::size_t length = DecodeOne(Utf8Text, code);
    // An invalid byte is escaped alone and decoding resumes at the next byte, so a cut "E2 82"
    // becomes "\xE2\x82".
    if (length == 0) {
      AppendEscape(out, static_cast<unsigned char>(Utf8Text[0]));
      Utf8Text.remove_prefix(1);
    } else {
      // A C1 control such as C2 85 is two bytes but one code, so it yields the single escape
      // "\x85".
      if (IsControl(code)) {
        AppendEscape(out, code);
      } else {
        out.append(Utf8Text.substr(0, length));
      }
      Utf8Text.remove_prefix(length);
    }
  }
  return out;
}

std::string DiagnosticRequestTextFromTarget(std::string_view Target) {
  std::string out;
  for (const std::u16string& part : RequestPartsFromTarget(Target)) {
    out += EscapeControlBytes(Utf16ToUtf8(part));
    out += "\r\n";
  }
  return out;
}

std::string DiagnosticRequestText(std::u16string_view RequestText) {
  std::string out;
  while (!RequestText.empty()) {
    const std::size_t at = RequestText.find(kLineBreak);
    out += EscapeControlBytes(Utf16ToUtf8(RequestText.substr(0, at)));
    // A last piece without CR LF gets none. A text ending in CR LF ends with one, since the loop
    // then stops on the empty rest.
    if (at == std::u16string_view::npos) break;
    out += "\r\n";
    RequestText.remove_prefix(at + kLineBreak.size());
  }
  return out;
}

}  // namespace trivane
