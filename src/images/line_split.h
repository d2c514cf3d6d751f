#pragma once

// Splits a text into lines the way the resource texts and the list files were written: a line
// ends at CR LF, at a lone LF or at a lone CR. A break at the very end ends the last line rather
// than starting an empty one, so a file written with a break after every line reads back with
// the same number of lines.

#include <string_view>
#include <vector>

namespace trivane {

template <class Char>
std::vector<std::basic_string_view<Char>> SplitLines(std::basic_string_view<Char> text) {
  std::vector<std::basic_string_view<Char>> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != Char('\r') && c != Char('\n')) continue;
    lines.push_back(text.substr(start, i - start));
    if (c == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace trivane
