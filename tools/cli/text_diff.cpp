/*
 * Splits both texts into lines and, when they differ, builds a unified diff with the dtl library,
 * headed by the two names.
 */
#include "cli/text_diff.h"

#include <dtl/dtl.hpp>
#include <sstream>
#include <vector>

namespace trivane::cli {
namespace {

// A final line end adds no empty line: "a\nb\n" gives {"a","b"}, while "a\n\nb" keeps the empty
// middle one. One trailing CR is cut from each line, so CR LF and LF texts compare equal.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string UnifiedDiff(std::string_view a, std::string_view b, const std::string& aName,
                        const std::string& bName) {
  const std::vector<std::string> from = LinesOf(a);
  const std::vector<std::string> to = LinesOf(b);
  // Equal line lists give an empty string, which callers read as no difference.
  if (from == to) return {};
  dtl::Diff<std::string> diff(from, to);
  // Texts of thousands of lines: keep the comparison's memory in check.
  diff.onHuge();
  diff.compose();
  diff.composeUnifiedHunks();
  std::ostringstream out;
  out << "--- " << aName << '\n' << "+++ " << bName << '\n';
  diff.printUnifiedFormat(out);
  return out.str();
}

}  // namespace trivane::cli
