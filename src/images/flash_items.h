#pragma once

// Which resource each numbered item of the web resource area holds, per board. Items follow
// one another in the area in this order; the controller's firmware finds each by its number.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace trivane {

enum class TBoard : std::uint8_t { F101, F405 };

enum class TItemSource : std::uint8_t {
  Resource,     // the built-in resource of the row's name
  UserPage,     // the slot's U_Cgi file when named, else the built-in page of the row's name
  UserGraphic,  // the slot's S_Gif file when named, else the built-in graphic of the row's name
};

// A run of items whose resource names differ only in a number: item FirstItem + k takes
// Prefix + (FirstNumber + k, in Digits decimal digits) + Suffix. For user rows the number is
// also the slot.
struct TItemRange {
  std::uint8_t FirstItem;
  std::uint8_t Count;
  TItemSource Source;
  const char* Prefix;
  std::uint8_t FirstNumber;
  std::uint8_t Digits;
  const char* Suffix;
};

// Columns: first item, count, source, prefix, first number, digits, suffix. Text lists 03, 08,
// 09, 10, 15 and 23 differ between the boards and take the board's own form.
inline constexpr std::array<TItemRange, 16> kF101Items = {{
    {5, 2, TItemSource::Resource, "n", 0, 2, "_html_pl"},
    {7, 10, TItemSource::Resource, "n", 2, 2, "_101_html_pl"},
    {17, 1, TItemSource::Resource, "n", 12, 2, "_html_pl"},
    {18, 2, TItemSource::Resource, "", 0, 2, "_css"},
    {20, 84, TItemSource::Resource, "", 0, 2, "_gif"},
    {104, 3, TItemSource::Resource, "", 0, 2, "_txt_pl"},
    {107, 1, TItemSource::Resource, "", 3, 2, "_101_txt_pl"},
    {108, 4, TItemSource::Resource, "", 4, 2, "_txt_pl"},
    {112, 3, TItemSource::Resource, "", 8, 2, "_101_txt_pl"},
    {115, 4, TItemSource::Resource, "", 11, 2, "_txt_pl"},
    {119, 1, TItemSource::Resource, "", 15, 2, "_101_txt_pl"},
    {120, 7, TItemSource::Resource, "", 16, 2, "_txt_pl"},
    {127, 1, TItemSource::Resource, "", 23, 2, "_101_txt_pl"},
    {128, 6, TItemSource::Resource, "", 24, 2, "_txt_pl"},
    {134, 8, TItemSource::UserPage, "u", 1, 1, "_html_pl"},
    {142, 8, TItemSource::UserGraphic, "s", 1, 1, "_gif"},
}};

inline constexpr std::array<TItemRange, 18> kF405Items = {{
    {0, 2, TItemSource::Resource, "n", 0, 2, "_html_pl"},
    {2, 10, TItemSource::Resource, "n", 2, 2, "_405_html_pl"},
    {12, 1, TItemSource::Resource, "n", 12, 2, "_html_pl"},
    {13, 2, TItemSource::Resource, "", 0, 2, "_css"},
    {15, 84, TItemSource::Resource, "", 0, 2, "_gif"},
    {99, 14, TItemSource::Resource, "", 84, 2, "_405_gif"},
    {113, 3, TItemSource::Resource, "", 0, 2, "_txt_pl"},
    {116, 1, TItemSource::Resource, "", 3, 2, "_405_txt_pl"},
    {117, 4, TItemSource::Resource, "", 4, 2, "_txt_pl"},
    {121, 3, TItemSource::Resource, "", 8, 2, "_405_txt_pl"},
    {124, 4, TItemSource::Resource, "", 11, 2, "_txt_pl"},
    {128, 1, TItemSource::Resource, "", 15, 2, "_405_txt_pl"},
    {129, 7, TItemSource::Resource, "", 16, 2, "_txt_pl"},
    {136, 1, TItemSource::Resource, "", 23, 2, "_405_txt_pl"},
    {137, 6, TItemSource::Resource, "", 24, 2, "_txt_pl"},
    {143, 7, TItemSource::Resource, "", 30, 2, "_405_txt_pl"},
    {150, 8, TItemSource::UserPage, "u", 1, 1, "_html_pl"},
    {158, 8, TItemSource::UserGraphic, "s", 1, 1, "_gif"},
}};

// The F101 area starts with five items the assembly makes itself (fills and item 4).
inline constexpr std::uint8_t kF101TableStart = 5;
inline constexpr std::size_t kF101ItemCount = 150;
inline constexpr std::size_t kF405ItemCount = 166;

// True when the rows follow one another without a gap from `first` and end at `end`.
template <std::size_t N>
constexpr bool CoversWithoutGap(const std::array<TItemRange, N>& rows, std::size_t first,
                                std::size_t end) {
  std::size_t next = first;
  for (const TItemRange& row : rows) {
    if (row.FirstItem != next || row.Count == 0) return false;
    next += row.Count;
  }
  return next == end;
}

static_assert(CoversWithoutGap(kF101Items, kF101TableStart, kF101ItemCount));
static_assert(CoversWithoutGap(kF405Items, 0, kF405ItemCount));

std::span<const TItemRange> ItemRanges(TBoard board);

// The resource name of the `index`-th item of `row` (0 ≤ index < Count).
std::string ItemResourceName(const TItemRange& row, std::size_t index);

}  // namespace trivane
