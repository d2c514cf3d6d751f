#pragma once

// Which tags a request text holds, in the order the tag language serves them. A pass takes out
// the first "<m" that a ">" follows, else the first such "<d", "<a", "<n" or "<t", and the next
// pass starts again from "<m"; taking a tag out can join the text around it into a new opening.
// This finds the same cuts in O(n log n) instead of rescanning the text after each one.

#include <string>
#include <string_view>
#include <vector>

namespace trivane {

// One tag taken out: its kind letter and what stood between "<" + Kind and the ">".
struct TPanelTagCut {
  char16_t Kind = 0;
  std::u16string Rest;
};

std::vector<TPanelTagCut> CutRequestTags(std::u16string_view Request);

}  // namespace trivane
