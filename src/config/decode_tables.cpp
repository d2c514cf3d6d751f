/*
 * Holds the helpers that the decoder parts share. TCircuitNumbering keeps two maps, image circuit
 * to text number and back; Use fills them while the logic is written and Complete finishes them.
 * RenderConstTexts builds the raw constant texts once, and EscapeConstTexts derives the written
 * forms from them.
 */
#include "config/decode_tables.h"

#include <algorithm>
#include <utility>

#include "images/conversions.h"

namespace trivane {

TCircuitNumbering::TCircuitNumbering(std::int32_t Count)
    : textOf_(static_cast<std::size_t>(Count) + 1, 0),
      imageOf_(static_cast<std::size_t>(Count) + 1, 0) {}

std::int32_t TCircuitNumbering::Use(std::int32_t Image) {
  // Numbers 0 and from Count + 1 up are passed through without a number, so they never enter
  // either map.
  if (Image <= 0 || static_cast<std::size_t>(Image) >= textOf_.size()) return Image;
  std::uint8_t& text = textOf_[static_cast<std::size_t>(Image)];
  // Numbers go by first use: on a fresh numbering Use(7) gets 1 and then Use(3) gets 2, and a
  // repeated Use(7) still returns 1.
  if (text == 0) {
    text = static_cast<std::uint8_t>(next_);
    imageOf_[static_cast<std::size_t>(next_)] = static_cast<std::uint8_t>(Image);
    ++next_;
  }
  return text;
}

void TCircuitNumbering::Complete() {
  // firstUnused_ is set only by the first Complete, so Used keeps telling apart the numbers the
  // logic took; a later call leaves it as it is.
  if (firstUnused_ == 1) firstUnused_ = next_;
  for (std::size_t image = 1; image < textOf_.size(); ++image) {
    Use(static_cast<std::int32_t>(image));
  }
}

std::int32_t TCircuitNumbering::ImageOf(std::int32_t Text) const {
  if (Text <= 0 || static_cast<std::size_t>(Text) >= imageOf_.size()) return 0;
  return imageOf_[static_cast<std::size_t>(Text)];
}

void AppendHex2(std::u16string& Out, std::uint32_t Value) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  Out += kHex[(Value >> 4) & 0x0F];
  Out += kHex[Value & 0x0F];
}

std::u16string EscapeChars(std::u16string Text, std::u16string_view Chars) {
  // A text without any of Chars is returned as it is, with nothing built.
  if (Text.find_first_of(Chars) == std::u16string::npos) return Text;
  std::u16string out;
  out.reserve(Text.size() + 8);
  for (const char16_t c : Text) {
    if (Chars.find(c) == std::u16string_view::npos) {
      out += c;
    } else {
      out += u'\\';
      // Each escaped character becomes a backslash and its code in two hex digits: an apostrophe
      // becomes \27.
      AppendHex2(out, c);
    }
  }
  return out;
}

std::vector<std::u16string> RenderConstTexts(const TConstTexts& Texts) {
  std::vector<std::u16string> out;
  out.reserve(static_cast<std::size_t>(std::max(Texts.TextMax, 0)));
  for (std::int32_t k = 0; k < Texts.TextMax; ++k) {
    out.push_back(CharNToString(Texts.Entry(k), Texts.TextSize));
  }
  return out;
}

std::vector<std::u16string> EscapeConstTexts(std::span<const std::u16string> Raw,
                                             std::span<const std::uint8_t> Escapes) {
  std::vector<std::u16string> out(Raw.begin(), Raw.end());
  for (std::size_t k = 0; k < out.size() && k < Escapes.size(); ++k) {
    std::u16string chars;
    if ((Escapes[k] & teApostrophe) != 0) chars += u'\'';
    if ((Escapes[k] & teExclamation) != 0) chars += u'!';
    // Only entries with escape bits change; entries past Escapes stay raw.
    if (!chars.empty()) out[k] = EscapeChars(std::move(out[k]), chars);
  }
  return out;
}

namespace {

const std::u16string& At(std::span<const std::u16string> Texts, std::int32_t Index) {
  // An index out of range gets a static empty string, so the reference returned stays valid.
  static const std::u16string kNone;
  return Index >= 0 && static_cast<std::size_t>(Index) < Texts.size()
             ? Texts[static_cast<std::size_t>(Index)]
             : kNone;
}

}  // namespace

void MarkLogicText(const TDecodeTables& Tables, std::int32_t Index) {
  if (Index >= 0 && static_cast<std::size_t>(Index) < Tables.LogicTexts.size()) {
    Tables.LogicTexts[static_cast<std::size_t>(Index)] = 1;
  }
}

const std::u16string& ConstantText(const TDecodeTables& Tables, std::int32_t Index) {
  return At(Tables.Texts, Index);
}

const std::u16string& RawConstantText(const TDecodeTables& Tables, std::int32_t Index) {
  return At(Tables.RawTexts, Index);
}

}  // namespace trivane
