/*
 * Checks every GIF resource named in either board's item tables, and checks that the reader is
 * strict enough for that check to mean something. The first test decodes each image and checks its
 * pixel data against its header. The second test damages a copy of one logo in several ways and
 * expects each copy to be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "embedded_names.h"
#include "gif_reading.h"

namespace trivane {
namespace {

using namespace trivane::testing;

TEST(EmbeddedGraphics, AreWholeGifImagesOfEveryPixel) {
  const auto names = ItemResourceNamesEndingWith("_gif");
  ASSERT_EQ(names.size(), 84u + 14u + 8u);  // shared, the F405 board's own, the user slots
  for (const std::string& name : names) {
    GifReader reader(Embedded(name));
    const auto image = reader.Read();
    ASSERT_TRUE(image) << name << ": " << reader.error();
    EXPECT_GT(image->width, 0) << name;
    // The width is widened to size_t before multiplying, so a large width times height cannot
    // overflow int.
    EXPECT_EQ(image->pixels.size(), std::size_t{image->width} * image->height) << name;
    // Every pixel is an index into the colour table, so the largest one must stay below the number
    // of colours.
    EXPECT_LT(*std::max_element(image->pixels.begin(), image->pixels.end()), image->colours)
        << name;
  }
}

// The reader itself must refuse what a browser would show broken, or the test above proves
// nothing.
TEST(EmbeddedGraphics, ReaderRefusesDamagedFiles) {
  const auto logo = Embedded("00_gif");
  ASSERT_GT(logo.size(), 40u);
  const std::vector<std::uint8_t> whole(logo.begin(), logo.end());
  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> damages = {
      {"cut short", {whole.begin(), whole.end() - 3}},
      {"no trailer", {whole.begin(), whole.end() - 1}},
      {"bytes after the trailer", whole},
      {"old header", whole},
  };
  // A zero byte after the last byte, which is the trailer.
  damages[2].bytes.push_back(0);
  // Byte 4 is the version digit of the "GIF8?a" header; setting it to '7' gives the older GIF87a
  // form.
  damages[3].bytes[4] = '7';
  for (const Damage& damage : damages) {
    GifReader reader(damage.bytes);
    EXPECT_FALSE(reader.Read()) << damage.what;
  }
}

}  // namespace
}  // namespace trivane
