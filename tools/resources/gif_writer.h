#pragma once

// GIF89a files of one image, LZW-coded as every browser decodes them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace trivane::resources {

using TColour = std::array<std::uint8_t, 3>;  // red, green, blue

// An image of palette indices, row by row from the top left.
struct TIndexedImage {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::vector<TColour> Palette;             // 1 to 256 colours
  std::vector<std::uint8_t> Pixels;         // Width × Height indices into Palette
  std::optional<std::uint8_t> Transparent;  // the index that shows the page behind
};

// The file: header, logical screen with a global colour table, a graphic control extension
// when a colour is transparent, the image descriptor, the LZW data in sub-blocks and the
// trailer. Empty when the image is not consistent (sizes, indices, palette).
std::vector<std::uint8_t> EncodeGif(const TIndexedImage& image);

}  // namespace trivane::resources
