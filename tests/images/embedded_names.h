#pragma once

// The names of the built-in resources that the tests of the embedded table go through, taken
// from the item tables that the flash image assembly reads, so that a row added there is
// checked here without being listed twice.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "images/embedded_resources.h"
#include "images/flash_items.h"

namespace trivane::testing {

// Every name the resource area of either board is assembled from, each once.
inline std::vector<std::string> ItemResourceNames() {
  std::set<std::string> names;
  for (const TBoard board : {TBoard::F101, TBoard::F405}) {
    for (const TItemRange& row : ItemRanges(board)) {
      for (std::size_t k = 0; k < row.Count; ++k) names.insert(ItemResourceName(row, k));
    }
  }
  return {names.begin(), names.end()};
}

inline std::vector<std::string> ItemResourceNamesEndingWith(std::string_view suffix) {
  std::vector<std::string> names;
  for (std::string& name : ItemResourceNames()) {
    if (name.ends_with(suffix)) names.push_back(std::move(name));
  }
  return names;
}

// The bytes of a built-in resource; empty when there is none.
inline std::span<const std::uint8_t> Embedded(std::string_view name) {
  return EmbeddedResources()(name).value_or(std::span<const std::uint8_t>());
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace trivane::testing
