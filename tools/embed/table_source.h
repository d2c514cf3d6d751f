#pragma once

// The C++ source of the program's table of built-in resources. Each resource becomes one array
// initialised from adjacent string literals: a compiler reads megabytes of those in a moment,
// where a brace list of numbers of the same size would take it many seconds.

#include <cstdint>
#include <string>
#include <vector>

namespace trivane::embed {

struct TEmbedItem {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};

// The name of the first item whose name is not a plain ASCII identifier, or which repeats an
// earlier name in any case; empty when all are sound. The program looks names up without
// regard to case, so two that differ only in case could never both be found.
std::string FirstBadName(const std::vector<TEmbedItem>& items);

// Items ordered by name without regard to case, as the lookup's binary search needs them.
void SortByName(std::vector<TEmbedItem>& items);

// The source defining kEmbeddedTable and kEmbeddedCount over `items`, which must be sorted.
std::string TableSource(const std::vector<TEmbedItem>& items);

}  // namespace trivane::embed
