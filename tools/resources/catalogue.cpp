/*
 * Gathers every resource file the generator writes. For each item range of the F101 board, then of
 * the F405 board, it names each item and builds its content from the name's suffix and the range's
 * source: text in Windows-1250, graphics as GIF, all under the web folder. The binary blocks and
 * the cloud list follow at the top level. A set of finished names spans both boards, so an item is
 * built once, from the first range naming it.
 */
#include "resources/catalogue.h"

#include <optional>
#include <set>
#include <string_view>

#include "images/flash_items.h"
#include "images/text_file.h"
#include "link/utf16.h"
#include "resources/blocks.h"
#include "resources/graphics.h"
#include "resources/pages.h"
#include "resources/style_sheets.h"
#include "resources/text_lists.h"

namespace trivane::resources {

namespace {

const std::filesystem::path kWebFolder = "web";

std::optional<std::vector<std::uint8_t>> Windows1250(const std::string& utf8) {
  return EncodeTextFile(Utf8ToUtf16(utf8), TTextEncoding::Ansi1250);
}

// A suffix holding both markers counts as F101, since that is tested first; one with neither is
// Common.
TPageBoard BoardOf(std::string_view suffix) {
  if (suffix.find("_101_") != std::string_view::npos) return TPageBoard::F101;
  if (suffix.find("_405_") != std::string_view::npos) return TPageBoard::F405;
  return TPageBoard::Common;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The content of item `index` of `row`: the suffix tells the kind, the row's number which one.
std::optional<std::vector<std::uint8_t>> ItemContent(const TItemRange& row, std::size_t index) {
  // Example: a row whose FirstNumber is 10 gives number 13 for index 3.
  const int number = row.FirstNumber + static_cast<int>(index);
  const std::string_view suffix = row.Suffix;
  const TPageBoard board = BoardOf(suffix);
  if (EndsWith(suffix, "_html_pl")) {
    return Windows1250(row.Source == TItemSource::UserPage ? UserPage(number)
                                                           : ControllerPage(number, board));
  }
  if (EndsWith(suffix, "_txt_pl")) return Windows1250(TextList(number, board));
  if (EndsWith(suffix, "_css")) return Windows1250(StyleSheet(number));
  if (EndsWith(suffix, "_gif")) {
    auto gif = EncodeGif(row.Source == TItemSource::UserGraphic ? UserGraphic(number)
                                                                : NumberedGraphic(number));
    // EncodeGif returns no bytes for an image it rejects, such as one with an empty palette or a
    // pixel index beyond it.
    if (gif.empty()) return std::nullopt;
    return gif;
  }
  // A suffix of no known kind leaves the item without content, so the caller reports its name.
  return std::nullopt;
}

}  // namespace

std::vector<TResourceFile> AllResourceFiles(std::string& error) {
  std::vector<TResourceFile> files;
  std::set<std::string> done;
  for (const TBoard board : {TBoard::F101, TBoard::F405}) {
    for (const TItemRange& row : ItemRanges(board)) {
      for (std::size_t k = 0; k < row.Count; ++k) {
        const std::string name = ItemResourceName(row, k);
        if (!done.insert(name).second) continue;
        auto bytes = ItemContent(row, k);
        if (!bytes) {
          // The files already built are dropped; the caller gets only the empty list and the name.
          error = name;
          return {};
        }
        files.push_back({kWebFolder / name, std::move(*bytes)});
      }
    }
  }
  for (TBlock& block : Blocks()) files.push_back({block.Name, std::move(block.Bytes)});
  auto clouds = Windows1250(CloudList());
  if (!clouds) {
    error = "CLOUDS";
    return {};
  }
  files.push_back({"CLOUDS", std::move(*clouds)});
  return files;
}

}  // namespace trivane::resources
