/*
 * Checks the built-in KVA default configuration image in two ways. The stored 8192-byte resource
 * must match what BuildDefaultKVAConfig produces now. The generated image, copied into a
 * TTrivaneKVAConfig, must hold the expected factory values: raw bytes for the leading address
 * block, and record fields for the rest.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cnfdef/default_kva.h"
#include "config/records.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Reads the whole file as bytes. A file that cannot be opened leaves the stream failed, so the
// vector comes back empty and the size assertion below reports it.
std::vector<std::uint8_t> ReadResource() {
  std::ifstream in(TRIVANE_RESOURCES_DIR "/CNFDEF_101_BIN", std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(DefaultKVAImage, ResourceMatchesItsGenerator) {
  const auto generated = BuildDefaultKVAConfig();
  const auto stored = ReadResource();
  // The size is asserted first because the three-iterator std::equal reads generated for stored's
  // full length, so only an 8192-byte resource gets compared.
  ASSERT_EQ(stored.size(), 8192u) << "regenerate with the regenerate_cnfdef target";
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), generated.begin()))
      << "resources/CNFDEF_101_BIN is stale; regenerate with the regenerate_cnfdef target";
}

TEST(DefaultKVAImage, HoldsTheFactorySettings) {
  const auto image = BuildDefaultKVAConfig();
  TTrivaneKVAConfig cfg;
  // The leading sizeof(cfg) bytes of the image are read through the record's layout, so each field
  // check sees exactly the generated bytes.
  std::memcpy(&cfg, image.data(), sizeof cfg);

  // Addresses checked as raw bytes at their offsets, independent of the address parser.
  const std::vector<std::uint8_t> settings(image.begin(), image.begin() + 26);
  EXPECT_EQ(settings, (std::vector<std::uint8_t>{192, 168, 0,    177,  255,  255,  255,  0,   192,
                                                 168, 0,   1,    192,  168,  0,    1,    192, 168,
                                                 0,   1,   0x02, 0x4F, 0x7C, 0x00, 0x00, 0x24}));
  EXPECT_EQ(CharNToString(cfg.NETNAME.data(), 16), u"TRIVANE_1");

  // These two texts are not fixed values, so only their shape is checked.
  const std::u16string control = CharNToString(cfg.Text16[0].data(), 16);
  const std::u16string configuration = CharNToString(cfg.Text16[1].data(), 16);
  ASSERT_EQ(control.size(), 4u);
  for (const char16_t c : control) EXPECT_TRUE(c >= u'0' && c <= u'9');
  ASSERT_EQ(configuration.size(), 4u);
  // OR-ing 0x20 folds ASCII upper case onto lower case, so a single a..z range accepts letters of
  // either case.
  for (const char16_t c : configuration) EXPECT_TRUE((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
  EXPECT_FALSE(CharNToString(cfg.Text32[0].data(), 32).empty());

  EXPECT_EQ(cfg.Numer16, (std::array<std::uint16_t, 7>{80, 7080, 110, 25, 0, 15, 9600}));
  EXPECT_EQ(cfg.Numer8, (std::array<std::uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(cfg.Bits[0], 0);
  EXPECT_EQ(cfg.Param_Cell[1], 10);
  EXPECT_EQ(cfg.TimeStamp, 0u);
  EXPECT_EQ(cfg.CrcConf, 0u);

  // Only codes of the 4.0.x numbering: ports 1..8 and the old analog inputs 42 and 43.
  for (const std::uint8_t type : cfg.CellType) {
    EXPECT_TRUE(type <= 8 || type == 42 || type == 43) << static_cast<int>(type);
  }

  // Alligment2 holds four 8-byte slots, each a copy of the control text; byte 4 of each slot must
  // be zero, which ends the four-character text inside its slot.
  for (std::size_t copy = 0; copy < 4; ++copy) {
    EXPECT_EQ(CharNToString(cfg.Alligment2.data() + copy * 8, 8), control) << copy;
    EXPECT_EQ(cfg.Alligment2[copy * 8 + 4], 0);
  }
}

}  // namespace
}  // namespace trivane
