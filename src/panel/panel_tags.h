#pragma once

// The panel's tag language: a request text of tags changes one controller's mirror, and the
// answer reports the mirror's values of what has been asked for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/panel_types.h"

namespace trivane {

// The parts of a request target's query ("/trivane.cgi?a&b"): split at "&", each URL-decoded
// ("+" is a space; the bytes are UTF-8), in the order the browser sent them. Empty parts are
// left out.
std::vector<std::u16string> RequestPartsFromTarget(std::string_view Target);

// The request text of a request target: its parts, each followed by CR LF.
std::u16string RequestTextFromTarget(std::string_view Target);

// One tag of a request, read and checked: what it does to a mirror. Index is the group, point,
// number or text; High, Analog, Number and Text carry the value of the kinds that set one.
struct TPanelTag {
  enum class TKind : std::uint8_t {
    Group,
    Digital,
    Analog,
    NumberSet,
    NumberAsk,
    TextSet,
    TextAsk
  };
  TKind Kind = TKind::Group;
  std::uint8_t Index = 0;
  bool High = false;
  float Analog = 0;
  std::int32_t Number = 0;
  std::u16string Text;
};
using TPanelTagList = std::vector<TPanelTag>;

// The tags of Request in the order they take effect: "<m" tags first, then "<d", "<a", "<n" and
// "<t", each kind in order; a tag taken out can join the text around it into a new tag, served
// in its turn. Malformed tags are left out. Separator is the decimal mark of
// analog values. Needs no mirror, so it runs before the server's lock is taken; O(n log n).
TPanelTagList ParseRequestTags(std::u16string_view Request, char16_t Separator);

// Applies Tags to Map in order; cheap, meant to run under the server's lock.
void ApplyTagList(TTrivaneMap& Map, const TPanelTagList& Tags);

// ParseRequestTags and ApplyTagList in one step.
void ApplyRequestTags(TTrivaneMap& Map, std::u16string Request, char16_t Separator);

// The answer: digital then analog tags of every group asked for or being sent, then the
// numbers and the texts asked for or being sent, with no separator.
std::u16string BuildAnswer(const TTrivaneMap& Map, char16_t Separator);

}  // namespace trivane
