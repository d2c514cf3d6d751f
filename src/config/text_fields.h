#pragma once

// Small helpers that take a line of the configuration language apart. The coder and the decoder
// both use them, so they must split texts the same way. The results are views into the text
// passed in; none of them fails.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trivane {

// 0 for an empty Name, otherwise the number of Sep characters plus one.
constexpr std::int32_t FieldCount(std::u16string_view Name, char16_t Sep) {
  if (Name.empty()) return 0;
  std::int32_t count = 1;
  for (const char16_t c : Name) {
    if (c == Sep) ++count;
  }
  return count;
}

// Field Idx (from 0) of Name split at every Sep; empty beyond the last field. Quotes are not
// special: a separator inside quotes still splits.
constexpr std::u16string_view FieldGet(std::u16string_view Name, std::int32_t Idx, char16_t Sep) {
  if (Idx < 0) return {};
  std::size_t start = 0;
  for (std::int32_t i = 0; i < Idx; ++i) {
    const std::size_t at = Name.find(Sep, start);
    if (at == std::u16string_view::npos) return {};
    start = at + 1;
  }
  const std::size_t end = Name.find(Sep, start);
  return Name.substr(start, end == std::u16string_view::npos ? end : end - start);
}

// The characters after the first Mark up to the next Mark; everything after the first when
// there is no second; empty when there is no Mark at all.
constexpr std::u16string_view ParamGet(std::u16string_view Name, char16_t Mark) {
  const std::size_t open = Name.find(Mark);
  if (open == std::u16string_view::npos) return {};
  const std::size_t close = Name.find(Mark, open + 1);
  return Name.substr(open + 1, close == std::u16string_view::npos ? close : close - open - 1);
}

// The digit after the first "*" of an element template: how many elements of the type one
// macro cell holds. 1 when there is no "*" or no digit after it.
constexpr std::int32_t Get_Multi(std::u16string_view Name) {
  const std::size_t star = Name.find(u'*');
  if (star == std::u16string_view::npos || star + 1 >= Name.size()) return 1;
  const char16_t c = Name[star + 1];
  return c >= u'0' && c <= u'9' ? c - u'0' : 1;
}

}  // namespace trivane
