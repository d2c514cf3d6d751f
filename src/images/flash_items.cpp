/*
 * Chooses a board's item table and builds each item's resource name from its row.
 */
#include "images/flash_items.h"

namespace trivane {

std::span<const TItemRange> ItemRanges(TBoard board) {
  if (board == TBoard::F101) return kF101Items;
  return kF405Items;
}

std::string ItemResourceName(const TItemRange& row, std::size_t index) {
  std::string number = std::to_string(row.FirstNumber + index);
  // Zero-pads to Digits, so row "n", 0, 2, "_html_pl" at index 1 gives "n01_html_pl".
  if (number.size() < row.Digits) number.insert(0, row.Digits - number.size(), '0');
  return row.Prefix + number + row.Suffix;
}

}  // namespace trivane
