#include "resources/graphics.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace trivane::resources {

namespace {

constexpr std::uint8_t kClear = 0;  // transparent: the page shows through
constexpr std::uint8_t kOutline = 1;
constexpr std::uint8_t kFill = 2;
constexpr std::uint8_t kShine = 3;

constexpr int kIconSide = 16;

// Fill colours, one per run of eight numbers, enough for every number to look different: green,
// red, amber, blue, grey and so on.
constexpr std::array<TColour, 13> kFills = {{{0x2E, 0xB8, 0x45},
                                             {0xD9, 0x36, 0x2B},
                                             {0xF2, 0xA9, 0x00},
                                             {0x1F, 0x6F, 0xD1},
                                             {0x8A, 0x8F, 0x96},
                                             {0x7B, 0x3F, 0xBF},
                                             {0x00, 0x9E, 0xA8},
                                             {0xE0, 0x6C, 0x1B},
                                             {0x5C, 0x8A, 0x1E},
                                             {0xB0, 0x2E, 0x7A},
                                             {0x3D, 0x4A, 0x5C},
                                             {0xC9, 0xB2, 0x1E},
                                             {0x6B, 0x4E, 0x2E}}};

// Digits of three by five cells, one row a string, for the logo and the user graphics.
constexpr std::array<std::array<const char*, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"},
    {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};
constexpr std::array<const char*, 5> kLetterT = {"###", ".#.", ".#.", ".#.", ".#."};

class TCanvas {
 public:
  TCanvas(int width, int height, std::vector<TColour> palette) {
    image_.Width = static_cast<std::uint16_t>(width);
    image_.Height = static_cast<std::uint16_t>(height);
    image_.Palette = std::move(palette);
    image_.Pixels.assign(static_cast<std::size_t>(width) * height, kClear);
    image_.Transparent = kClear;
  }
  void Set(int x, int y, std::uint8_t index) {
    if (x < 0 || y < 0 || x >= image_.Width || y >= image_.Height) return;
    image_.Pixels[static_cast<std::size_t>(y) * image_.Width + x] = index;
  }
  // A glyph of 3 × 5 cells, each cell `scale` pixels square, from its top left corner.
  void Glyph(const std::array<const char*, 5>& rows, int left, int top, int scale,
             std::uint8_t index) {
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (rows[row][col] != '#') continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            Set(left + col * scale + dx, top + row * scale + dy, index);
          }
        }
      }
    }
  }
  TIndexedImage Take() { return std::move(image_); }

 private:
  TIndexedImage image_;
};

// Which pixels of a 16 × 16 icon a shape covers; those next to an uncovered one are its outline.
using TShape = bool (*)(int x, int y);

bool Disc(int x, int y) {
  const int dx = 2 * x - 15, dy = 2 * y - 15;
  return dx * dx + dy * dy <= 14 * 14;
}
bool Square(int x, int y) {
  return x >= 2 && x <= 13 && y >= 2 && y <= 13;
}
bool ArrowRight(int x, int y) {
  return (x >= 2 && x <= 8 && y >= 5 && y <= 10) ||
         (x >= 8 && x <= 14 && std::abs(2 * y - 15) <= 2 * (14 - x) + 1);
}
bool TriangleUp(int x, int y) {
  return y >= 2 && y <= 13 && std::abs(2 * x - 15) <= y - 1;
}
bool Diamond(int x, int y) {
  return std::abs(2 * x - 15) + std::abs(2 * y - 15) <= 13;
}
bool Ring(int x, int y) {
  const int dx = 2 * x - 15, dy = 2 * y - 15;
  const int r = dx * dx + dy * dy;
  return r <= 14 * 14 && r >= 7 * 7;
}
bool Bar(int x, int y) {
  return x >= 1 && x <= 14 && y >= 5 && y <= 10;
}
bool Cross(int x, int y) {
  return (x >= 6 && x <= 9 && y >= 1 && y <= 14) || (y >= 6 && y <= 9 && x >= 1 && x <= 14);
}

constexpr std::array<TShape, 8> kShapes = {Disc,    Square, ArrowRight, TriangleUp,
                                           Diamond, Ring,   Bar,        Cross};
// Numbers 1 to 97 each get a shape and colour of their own.
static_assert(kShapes.size() * kFills.size() > 97);

std::vector<TColour> IconPalette(const TColour& fill) {
  const auto lighten = [](std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) / 2); };
  const auto darken = [](std::uint8_t c) { return static_cast<std::uint8_t>(c / 3); };
  return {{0xFF, 0xFF, 0xFF},
          {darken(fill[0]), darken(fill[1]), darken(fill[2])},
          fill,
          {lighten(fill[0]), lighten(fill[1]), lighten(fill[2])}};
}

TIndexedImage Logo() {
  // A blue tile with a white "T" and the digits of the product generation, 4 and 1.
  TCanvas canvas(32, 32,
                 {{0xFF, 0xFF, 0xFF}, {0x0B, 0x2A, 0x55}, {0x1F, 0x6F, 0xD1}, {0xFF, 0xFF, 0xFF}});
  for (int y = 1; y < 31; ++y) {
    for (int x = 1; x < 31; ++x) {
      canvas.Set(x, y, x == 1 || y == 1 || x == 30 || y == 30 ? kOutline : kFill);
    }
  }
  canvas.Glyph(kLetterT, 4, 4, 3, kShine);
  canvas.Glyph(kDigits[4], 16, 19, 2, kShine);
  canvas.Glyph(kDigits[1], 23, 19, 2, kShine);
  return canvas.Take();
}

}  // namespace

TIndexedImage NumberedGraphic(int number) {
  if (number == 0) return Logo();
  const TShape shape = kShapes[static_cast<std::size_t>(number) % kShapes.size()];
  const TColour& fill = kFills[static_cast<std::size_t>(number) / kShapes.size() % kFills.size()];
  TCanvas canvas(kIconSide, kIconSide, IconPalette(fill));
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      if (!shape(x, y)) continue;
      const bool edge = !shape(x - 1, y) || !shape(x + 1, y) || !shape(x, y - 1) ||
                        !shape(x, y + 1) || x == 0 || y == 0 || x == kIconSide - 1 ||
                        y == kIconSide - 1;
      // A highlight in the upper left makes the icons read as raised.
      canvas.Set(x, y, edge ? kOutline : (x + y < 12 ? kShine : kFill));
    }
  }
  return canvas.Take();
}

TIndexedImage UserGraphic(int slot) {
  TCanvas canvas(24, 24,
                 {{0xFF, 0xFF, 0xFF}, {0x55, 0x55, 0x55}, {0xEE, 0xEE, 0xEE}, {0x1F, 0x6F, 0xD1}});
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool frame = x == 0 || y == 0 || x == 23 || y == 23;
      // A dashed frame: the place is free for the user's own graphic.
      canvas.Set(x, y, frame ? ((x + y) % 4 < 2 ? kOutline : kFill) : kFill);
    }
  }
  canvas.Glyph(kDigits[static_cast<std::size_t>(slot) % kDigits.size()], 9, 7, 2, kShine);
  return canvas.Take();
}

}  // namespace trivane::resources
