/*
 * Serves the built-in resource table by name. A lookup binary-searches the table in the same ASCII
 * case-insensitive order the table is sorted in, so "Index.HTM" finds "index.htm".
 */
#include "images/embedded_resources.h"

#include <algorithm>

#include "images/embedded_table.h"

namespace trivane {

namespace {

// Only A to Z are folded; every other byte compares as it is.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The order the table was sorted in, without building lower-case copies for every comparison.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

std::optional<std::span<const std::uint8_t>> FindEmbedded(std::string_view name) {
  const auto table = EmbeddedResourceList();
  // lower_bound yields the first entry not less than name.
  const auto found = std::lower_bound(
      table.begin(), table.end(), name,
      [](const TEmbeddedResource& r, std::string_view n) { return LessIgnoringCase(r.Name, n); });
  // That entry matches only if name is not less than it either, that is, the two are equal
  // ignoring case.
  if (found == table.end() || LessIgnoringCase(name, found->Name)) return std::nullopt;
  return found->Bytes;
}

}  // namespace

std::span<const TEmbeddedResource> EmbeddedResourceList() {
  return {kEmbeddedTable, kEmbeddedCount};
}

TResourceSource EmbeddedResources() {
  // The lookup function itself serves as the source.
  return FindEmbedded;
}

}  // namespace trivane
