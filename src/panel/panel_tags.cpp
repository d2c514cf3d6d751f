/*
 * Turns a request target into changes of one controller's mirror and into an answer from it. The
 * query is split at "&", URL-decoded and joined into a request text. CutRequestTags takes the tags
 * out in serving order, each cut is checked into a TPanelTag or dropped, and ApplyTag sets the
 * mirror's values and its request and send marks. Parsing needs no mirror, so only ApplyTagList
 * and BuildAnswer need the server's lock. BuildAnswer reports every group, number and text whose
 * request or send mark is set.
 */
#include "panel/panel_tags.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "images/conversions.h"
#include "link/utf16.h"
#include "panel/panel_tag_cuts.h"
#include "panel/panel_text.h"

namespace trivane {

namespace {

// A tag's index has at most three digits, and each kind's index is bounded by its kLast constant
// below.
constexpr std::uint8_t kTagNumberDigits = 3;
constexpr std::int32_t kLastGroup = kPanelGroups - 1;
constexpr std::int32_t kLastPoint = kPanelPoints - 1;
constexpr std::int32_t kLastNumber = kPanelNumbers - 1;
constexpr std::int32_t kLastText = kPanelTexts - 1;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only "%" followed by two hex digits is decoded; "%4" or "%zz" stays as written. Splitting at "&"
// comes before decoding, so "%26" yields a literal "&" inside one part. Example: "%3Cm0%3F%3E"
// becomes "<m0?>".
std::string UrlDecode(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < part.size() && HexValue(part[i + 1]) >= 0 &&
               HexValue(part[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(part[i + 1]) * 16 + HexValue(part[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The tag's number, taken off the front of Rest; nothing when unreadable or out of range.
std::optional<std::uint8_t> TagNumber(std::u16string& Rest, std::int32_t Last) {
  std::int32_t n = 0;
  if (!GetDecNum(Rest, n, kTagNumberDigits, true, true, 0, Last)) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

TPanelTag Tag(TPanelTag::TKind kind, std::uint8_t index) {
  TPanelTag tag;
  tag.Kind = kind;
  tag.Index = index;
  return tag;
}

// A group tag is exactly "<m", a number and "?": "<m2?>" arrives as Rest "2?", the number 2 is
// taken off, and the remainder must be "?".
std::optional<TPanelTag> ParseGroup(std::u16string rest) {
  const auto g = TagNumber(rest, kLastGroup);
  if (!g || rest != u"?") return std::nullopt;
  return Tag(TPanelTag::TKind::Group, *g);
}

std::optional<TPanelTag> ParseDigital(std::u16string rest) {
  const auto n = TagNumber(rest, kLastPoint);
  // Case-sensitive: only "=h" or "=l" may follow the number, so "<d5=H>" is dropped.
  if (!n || (rest != u"=h" && rest != u"=l")) return std::nullopt;
  TPanelTag tag = Tag(TPanelTag::TKind::Digital, *n);
  tag.High = rest == u"=h";
  return tag;
}

std::optional<TPanelTag> ParseAnalog(std::u16string rest, char16_t separator) {
  const auto n = TagNumber(rest, kLastPoint);
  if (!n || rest.empty() || rest.front() != u'=') return std::nullopt;
  std::u16string_view value = std::u16string_view(rest).substr(1);
  // An empty value counts as zero, so "<a3=>" sets point 3 to 0.
  if (value.empty()) value = u"0";
  // The value uses the caller's decimal separator, the same one BuildAnswer writes, so with ','
  // the tag "<a3=1,5>" reads 1.5.
  const auto number = TryStrToFloat(value, separator);
  if (!number) return std::nullopt;
  TPanelTag tag = Tag(TPanelTag::TKind::Analog, *n);
  tag.Analog = *number;
  return tag;
}

std::optional<TPanelTag> ParseNumber(std::u16string rest) {
  const auto n = TagNumber(rest, kLastNumber);
  if (!n || rest.empty()) return std::nullopt;
  if (rest.front() == u'=') {
    const auto value = TryStrToInt(std::u16string_view(rest).substr(1));
    if (!value) return std::nullopt;
    TPanelTag tag = Tag(TPanelTag::TKind::NumberSet, *n);
    tag.Number = *value;
    return tag;
  }
  // Only the first character decides an ask; whatever follows "?" is ignored, so "<n4?x>" still
  // asks for number 4.
  if (rest.front() == u'?') return Tag(TPanelTag::TKind::NumberAsk, *n);
  return std::nullopt;
}

std::optional<TPanelTag> ParseText(std::u16string rest) {
  const auto t = TagNumber(rest, kLastText);
  if (!t || rest.empty()) return std::nullopt;
  if (rest.front() == u'=') {
    TPanelTag tag = Tag(TPanelTag::TKind::TextSet, *t);
    // The value arrives with backslash escapes, because "<" and ">" cannot stand inside a tag;
    // DecodeStr turns "\3C" back into "<".
    tag.Text = DecodeStr(std::u16string_view(rest).substr(1));
    return tag;
  }
  if (rest.front() == u'?') return Tag(TPanelTag::TKind::TextAsk, *t);
  return std::nullopt;
}

std::optional<TPanelTag> ParseCut(TPanelTagCut cut, char16_t separator) {
  switch (cut.Kind) {
    case u'm':
      return ParseGroup(std::move(cut.Rest));
    case u'd':
      return ParseDigital(std::move(cut.Rest));
    case u'a':
      return ParseAnalog(std::move(cut.Rest), separator);
    case u'n':
      return ParseNumber(std::move(cut.Rest));
    // CutRequestTags yields only the kinds in "mdant", so the default case is 't'.
    default:
      return ParseText(std::move(cut.Rest));
  }
}

void ApplyTag(TTrivaneMap& map, const TPanelTag& tag) {
  const std::size_t i = tag.Index;
  switch (tag.Kind) {
    case TPanelTag::TKind::Group:
      // Sets both group marks, either of which makes BuildAnswer report the group.
      map.DA_Req[i] = true;
      map.DA_Snd[i] = true;
      break;
    case TPanelTag::TKind::Digital:
      map.D_Out[i] = tag.High;
      // Setting one point marks its whole group to be sent; point i belongs to group i /
      // kPanelGroupPoints, the same layout BuildAnswer uses.
      map.DA_Snd[i / kPanelGroupPoints] = true;
      break;
    case TPanelTag::TKind::Analog:
      map.A_Out[i] = tag.Analog;
      map.DA_Snd[i / kPanelGroupPoints] = true;
      break;
    case TPanelTag::TKind::NumberSet:
      map.Numer[i] = tag.Number;
      map.N_Snd[i] = true;
      break;
    case TPanelTag::TKind::NumberAsk:
      // An ask changes no value, only the mark that makes BuildAnswer report it.
      map.N_Req[i] = true;
      break;
    case TPanelTag::TKind::TextSet:
      map.Text[i] = tag.Text;
      map.T_Snd[i] = true;
      break;
    case TPanelTag::TKind::TextAsk:
      map.T_Req[i] = true;
      break;
  }
}

void AppendNumber(std::u16string& out, std::size_t n) {
  out += Utf8ToUtf16(std::to_string(n));
}

}  // namespace

std::vector<std::u16string> RequestPartsFromTarget(std::string_view Target) {
  const std::size_t question = Target.find('?');
  // A target without a query yields no parts, so the request text is empty and no tag applies.
  if (question == std::string_view::npos) return {};
  std::string_view query = Target.substr(question + 1);
  // A fragment never reaches a server, but a hand-made request may carry one.
  query = query.substr(0, query.find('#'));
  std::vector<std::u16string> parts;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // Empty parts, as from "a&&b" or a trailing "&", are skipped.
    if (!part.empty()) parts.push_back(Utf8ToUtf16(UrlDecode(part)));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return parts;
}

std::u16string RequestTextFromTarget(std::string_view Target) {
  std::u16string text;
  for (const std::u16string& part : RequestPartsFromTarget(Target)) {
    text += part;
    // A "<" in one part can still be closed by a ">" in a later part, and the CR LF between them
    // then ends up in that tag's Rest.
    text += u"\r\n";
  }
  return text;
}

TPanelTagList ParseRequestTags(std::u16string_view Request, char16_t Separator) {
  TPanelTagList tags;
  for (TPanelTagCut& cut : CutRequestTags(Request)) {
    // Cuts that fail their check are dropped silently; the tags kept stay in serving order.
    if (auto tag = ParseCut(std::move(cut), Separator)) tags.push_back(std::move(*tag));
  }
  return tags;
}

void ApplyTagList(TTrivaneMap& Map, const TPanelTagList& Tags) {
  for (const TPanelTag& tag : Tags) ApplyTag(Map, tag);
}

void ApplyRequestTags(TTrivaneMap& Map, std::u16string Request, char16_t Separator) {
  ApplyTagList(Map, ParseRequestTags(Request, Separator));
}

std::u16string BuildAnswer(const TTrivaneMap& Map, char16_t Separator) {
  std::u16string out;
  std::array<bool, kPanelGroups> groups{};
  // A group is reported when it is asked for or being sent; the digital points of all such groups
  // come before any analog point.
  for (std::size_t g = 0; g < kPanelGroups; ++g) groups[g] = Map.DA_Req[g] || Map.DA_Snd[g];
  for (std::size_t g = 0; g < kPanelGroups; ++g) {
    if (!groups[g]) continue;
    for (std::size_t k = 0; k < kPanelGroupPoints; ++k) {
      const std::size_t p = kPanelGroupPoints * g + k;
      out += u"<d";
      AppendNumber(out, p);
      // The answer reports the input values D_Inp, not the outputs D_Out that a request sets.
      out += Map.D_Inp[p] ? u"=h>" : u"=l>";
    }
  }
  for (std::size_t g = 0; g < kPanelGroups; ++g) {
    if (!groups[g]) continue;
    for (std::size_t k = 0; k < kPanelGroupPoints; ++k) {
      const std::size_t p = kPanelGroupPoints * g + k;
      out += u"<a";
      AppendNumber(out, p);
      out += u'=';
      // Written with the same separator parsing accepts, for example "<a0=1,5>" with ','.
      out += FloatToStrGeneral(Map.A_Inp[p], Separator);
      out += u'>';
    }
  }
  for (std::size_t n = 0; n < kPanelNumbers; ++n) {
    if (!Map.N_Req[n] && !Map.N_Snd[n]) continue;
    out += u"<n";
    AppendNumber(out, n);
    out += u'=';
    out += Utf8ToUtf16(std::to_string(Map.Numer[n]));
    out += u'>';
  }
  for (std::size_t t = 0; t < kPanelTexts; ++t) {
    if (!Map.T_Req[t] && !Map.T_Snd[t]) continue;
    out += u"<t";
    AppendNumber(out, t);
    out += u'=';
    // Texts are escaped with CodeStr, so a "<" or ">" in them cannot end a tag or open one in the
    // answer.
    out += CodeStr(Map.Text[t]);
    out += u'>';
  }
  return out;
}

}  // namespace trivane
