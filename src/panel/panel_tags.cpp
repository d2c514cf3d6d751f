#include "panel/panel_tags.h"

#include <array>
#include <cstdint>
#include <optional>

#include "images/conversions.h"
#include "link/utf16.h"
#include "panel/panel_text.h"

namespace trivane {

namespace {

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

// Finds the first tag opened by Opening whose ">" follows it, cuts it out of Request and
// returns what lies between the opening and the ">"; nothing when there is no such tag.
std::optional<std::u16string> CutTag(std::u16string& Request, std::u16string_view Opening) {
  const std::size_t at = Request.find(Opening);
  if (at == std::u16string::npos) return std::nullopt;
  const std::size_t close = PosFromIdx(u'>', Request, at + 1);
  if (close == 0) return std::nullopt;
  std::u16string tag = Request.substr(at, close - at);
  Request.erase(at, close - at);
  return DelFirst2AndLast1(tag);
}

// The tag's number, taken off the front of Rest; nothing when unreadable or out of range.
std::optional<std::size_t> TagNumber(std::u16string& Rest, std::int32_t Last) {
  std::int32_t n = 0;
  if (!GetDecNum(Rest, n, kTagNumberDigits, true, true, 0, Last)) return std::nullopt;
  return static_cast<std::size_t>(n);
}

void ApplyGroup(TTrivaneMap& map, std::u16string rest) {
  const auto g = TagNumber(rest, kLastGroup);
  if (!g || rest != u"?") return;
  map.DA_Req[*g] = true;
  map.DA_Snd[*g] = true;
}

void ApplyDigital(TTrivaneMap& map, std::u16string rest) {
  const auto n = TagNumber(rest, kLastPoint);
  if (!n || (rest != u"=h" && rest != u"=l")) return;
  map.D_Out[*n] = rest == u"=h";
  map.DA_Snd[*n / kPanelGroupPoints] = true;
}

void ApplyAnalog(TTrivaneMap& map, std::u16string rest, char16_t separator) {
  const auto n = TagNumber(rest, kLastPoint);
  if (!n || rest.empty() || rest.front() != u'=') return;
  std::u16string_view value = std::u16string_view(rest).substr(1);
  if (value.empty()) value = u"0";
  const auto number = TryStrToFloat(value, separator);
  if (!number) return;
  map.A_Out[*n] = *number;
  map.DA_Snd[*n / kPanelGroupPoints] = true;
}

void ApplyNumber(TTrivaneMap& map, std::u16string rest) {
  const auto n = TagNumber(rest, kLastNumber);
  if (!n || rest.empty()) return;
  if (rest.front() == u'=') {
    const auto value = TryStrToInt(std::u16string_view(rest).substr(1));
    if (!value) return;
    map.Numer[*n] = *value;
    map.N_Snd[*n] = true;
  } else if (rest.front() == u'?') {
    map.N_Req[*n] = true;
  }
}

void ApplyText(TTrivaneMap& map, std::u16string rest) {
  const auto t = TagNumber(rest, kLastText);
  if (!t || rest.empty()) return;
  if (rest.front() == u'=') {
    map.Text[*t] = DecodeStr(std::u16string_view(rest).substr(1));
    map.T_Snd[*t] = true;
  } else if (rest.front() == u'?') {
    map.T_Req[*t] = true;
  }
}

void AppendNumber(std::u16string& out, std::size_t n) {
  out += Utf8ToUtf16(std::to_string(n));
}

}  // namespace

std::u16string RequestTextFromTarget(std::string_view Target) {
  const std::size_t question = Target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = Target.substr(question + 1);
  // A fragment never reaches a server, but a hand-made request may carry one.
  query = query.substr(0, query.find('#'));
  std::u16string text;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    if (!part.empty()) {
      text += Utf8ToUtf16(UrlDecode(part));
      text += u"\r\n";
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return text;
}

void ApplyRequestTags(TTrivaneMap& Map, std::u16string Request, char16_t Separator) {
  // Each pass cuts one tag: the first of the earliest kind still present. So every tag of one
  // kind is applied before any of the next, and each pass shortens the text.
  while (!Request.empty()) {
    if (auto rest = CutTag(Request, u"<m")) {
      ApplyGroup(Map, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<d")) {
      ApplyDigital(Map, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<a")) {
      ApplyAnalog(Map, std::move(*rest), Separator);
    } else if (auto rest = CutTag(Request, u"<n")) {
      ApplyNumber(Map, std::move(*rest));
    } else if (auto rest = CutTag(Request, u"<t")) {
      ApplyText(Map, std::move(*rest));
    } else {
      Request.clear();
    }
  }
}

std::u16string BuildAnswer(const TTrivaneMap& Map, char16_t Separator) {
  std::u16string out;
  std::array<bool, kPanelGroups> groups{};
  for (std::size_t g = 0; g < kPanelGroups; ++g) groups[g] = Map.DA_Req[g] || Map.DA_Snd[g];
  for (std::size_t g = 0; g < kPanelGroups; ++g) {
    if (!groups[g]) continue;
    for (std::size_t k = 0; k < kPanelGroupPoints; ++k) {
      const std::size_t p = kPanelGroupPoints * g + k;
      out += u"<d";
      AppendNumber(out, p);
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
    out += CodeStr(Map.Text[t]);
    out += u'>';
  }
  return out;
}

}  // namespace trivane
