#pragma once

// The panel's tag language: a request text of tags changes one controller's mirror, and the
// answer reports the mirror's values of what has been asked for.

#include <string>
#include <string_view>

#include "panel/panel_types.h"

namespace trivane {

// The request text of a request target ("/trivane.cgi?a&b"): the query split at "&", each part
// URL-decoded ("+" is a space; the bytes are UTF-8), each followed by CR LF, in the order the
// browser sent them. Empty parts are left out.
std::u16string RequestTextFromTarget(std::string_view Target);

// Applies every tag of Request to Map: all "<m" tags first, then "<d", "<a", "<n" and "<t", each
// kind in order. Malformed tags are cut out and change nothing. Separator is the decimal mark
// of analog values.
void ApplyRequestTags(TTrivaneMap& Map, std::u16string Request, char16_t Separator);

// The answer: digital then analog tags of every group asked for or being sent, then the
// numbers and the texts asked for or being sent, with no separator.
std::u16string BuildAnswer(const TTrivaneMap& Map, char16_t Separator);

}  // namespace trivane
