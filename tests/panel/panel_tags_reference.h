/*
 * ParseRequestTags cuts one tag per pass and then starts again with "<m", trying "<m", "<d", "<a",
 * "<n" and "<t" in that order. Each tag is cut with CutTag. Because the search restarts with
 * groups after every cut, a cut that joins text into a new group tag has that tag taken next. The
 * per-kind helpers read the index with TagNumber, check what follows it and append at most one
 * TPanelTag. A tag that fails a check is still cut, but dropped. SameTags compares two lists
 * position by position.
 */
#pragma once

// The tag language as it was first written: every pass searches the whole text for the first
// opening of each kind in turn and erases the tag it cuts, so the cost grows with the square of
// the text. It is the literal behaviour; the fast parser must list the same tags for any text.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "images/conversions.h"
#include "panel/panel_tags.h"
#include "panel/panel_text.h"

namespace trivane::reference {

// PosFromIdx counts from one, so at + 1 starts the search at the opening itself, and close is the
// one-based position of the ">". That makes close - at the tag's length with both brackets:
// "<m0?>" at 0 gives close 5 and a rest of "0?". Without a ">" nothing is cut and Request stays as
// it was.
inline std::optional<std::u16string> CutTag(std::u16string& Request, std::u16string_view Opening) {
  const std::size_t at = Request.find(Opening);
  if (at == std::u16string::npos) return std::nullopt;
  const std::size_t close = PosFromIdx(u'>', Request, at + 1);
  if (close == 0) return std::nullopt;
  std::u16string tag = Request.substr(at, close - at);
  Request.erase(at, close - at);
  return DelFirst2AndLast1(tag);
}

// GetDecNum takes the index off the front of Rest, bounded by Last, and leaves the remainder in
// Rest for the caller to match. The cast keeps the value, since every Last used is below 256.
inline std::optional<std::uint8_t> TagNumber(std::u16string& Rest, std::int32_t Last) {
  std::int32_t n = 0;
  if (!GetDecNum(Rest, n, 3, true, true, 0, Last)) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

inline void AddTag(TPanelTagList& tags, TPanelTag::TKind kind, std::uint8_t index) {
  tags.emplace_back();
  tags.back().Kind = kind;
  tags.back().Index = index;
}

// Only a remainder of exactly "?" counts, so "<m1?x>" is cut and dropped.
inline void Group(TPanelTagList& tags, std::u16string rest) {
  const auto g = TagNumber(rest, 7);
  if (g && rest == u"?") AddTag(tags, TPanelTag::TKind::Group, *g);
}

// Only lower-case h and l are accepted; "=H" or "=hh" drops the tag.
inline void Digital(TPanelTagList& tags, std::u16string rest) {
  const auto n = TagNumber(rest, 63);
  if (!n || (rest != u"=h" && rest != u"=l")) return;
  AddTag(tags, TPanelTag::TKind::Digital, *n);
  tags.back().High = rest == u"=h";
}

inline void Analog(TPanelTagList& tags, std::u16string rest, char16_t separator) {
  const auto n = TagNumber(rest, 63);
  if (!n || rest.empty() || rest.front() != u'=') return;
  std::u16string_view value = std::u16string_view(rest).substr(1);
  // An empty value reads as zero, so "<a5=>" sets the analog to 0.
  if (value.empty()) value = u"0";
  const auto number = TryStrToFloat(value, separator);
  if (!number) return;
  AddTag(tags, TPanelTag::TKind::Analog, *n);
  tags.back().Analog = *number;
}

// A remainder that starts with neither "=" nor "?" adds nothing.
inline void Number(TPanelTagList& tags, std::u16string rest) {
  const auto n = TagNumber(rest, 63);
  if (!n || rest.empty()) return;
  if (rest.front() == u'=') {
    const auto value = TryStrToInt(std::u16string_view(rest).substr(1));
    if (!value) return;
    AddTag(tags, TPanelTag::TKind::NumberSet, *n);
    tags.back().Number = *value;
  } else if (rest.front() == u'?') {
    AddTag(tags, TPanelTag::TKind::NumberAsk, *n);
  }
}

// The text index may reach 126, and a written text is stored already decoded from its escapes.
inline void Text(TPanelTagList& tags, std::u16string rest) {
  const auto t = TagNumber(rest, 126);
  if (!t || rest.empty()) return;
  if (rest.front() == u'=') {
    AddTag(tags, TPanelTag::TKind::TextSet, *t);
    tags.back().Text = DecodeStr(std::u16string_view(rest).substr(1));
  } else if (rest.front() == u'?') {
    AddTag(tags, TPanelTag::TKind::TextAsk, *t);
  }
}

// Request is taken by copy because every pass erases from it. When no opening yields a cut, the
// text is cleared to end the loop, so "<d3=h" alone gives no tag.
inline TPanelTagList ParseRequestTags(std::u16string Request, char16_t Separator) {
  TPanelTagList tags;
  while (!Request.empty()) {
    if (auto rest = CutTag(Request, u"<m")) {
      Group(tags, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<d")) {
      Digital(tags, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<a")) {
      Analog(tags, std::move(*rest), Separator);
    } else if (auto rest = CutTag(Request, u"<n")) {
      Number(tags, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<t")) {
      Text(tags, std::move(*rest));
    } else {
      Request.clear();
    }
  }
  return tags;
}

// Equal tags have equal fields; analog values are compared bit for bit so that -0 and 0 differ.
inline bool SameTags(const TPanelTagList& a, const TPanelTagList& b) {
  // Lists of different length differ at once; otherwise order matters, and every field of each
  // pair must match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const TPanelTag& x = a[i];
    const TPanelTag& y = b[i];
    if (x.Kind != y.Kind || x.Index != y.Index || x.High != y.High || x.Number != y.Number ||
        x.Text != y.Text ||
        std::bit_cast<std::uint32_t>(x.Analog) != std::bit_cast<std::uint32_t>(y.Analog)) {
      return false;
    }
  }
  return true;
}

}  // namespace trivane::reference
