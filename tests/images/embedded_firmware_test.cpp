#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "embedded_names.h"
#include "firmware/placeholder_layout.h"
#include "images/hex_cipher.h"
#include "images/line_split.h"

namespace trivane {
namespace {

using namespace trivane::testing;

// Real firmware built in with TRIVANE_FIRMWARE_DIR keeps its version and extent where it
// likes; only the generated placeholders are held to their documented layout.
constexpr bool kPlaceholders = TRIVANE_PLACEHOLDER_FIRMWARE != 0;

struct Record {
  std::uint8_t type = 0;
  std::uint32_t address = 0;  // with the address base applied, for data records
  std::vector<std::uint8_t> data;
};

std::optional<std::uint8_t> HexByte(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  std::uint8_t value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = static_cast<std::uint8_t>(value << 4 | digit);
  }
  return value;
}

// One record line in full: upper-case digits, its length, and a checksum that makes the sum of
// its bytes zero. Nothing when any of that fails.
std::optional<Record> ParseRecord(std::string_view line, std::uint32_t base) {
  if (line.size() < 11 || line[0] != ':') return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 1; at < line.size(); at += 2) {
    const auto value = HexByte(line, at);
    if (!value) return std::nullopt;
    bytes.push_back(*value);
  }
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  if (sum != 0 || bytes.size() != 5u + bytes[0]) return std::nullopt;
  Record record;
  record.type = bytes[3];
  record.address = base + (bytes[1] << 8 | bytes[2]);
  record.data.assign(bytes.begin() + 4, bytes.end() - 1);
  return record;
}

std::uint32_t U32LE(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct FirmwareCase {
  const char* resource;
  std::uint32_t start;  // the vector table's address
  std::uint32_t limit;  // the first address the image must leave alone
  bool carriesVersion;
  std::size_t minLines, maxLines;  // of a placeholder
};

class EmbeddedFirmware : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(EmbeddedFirmware, DeciphersToASoundImageWithItsVectorTable) {
  const FirmwareCase& c = GetParam();
  const THexTextResult hex = DecipherHexText(AsText(Embedded(c.resource)));
  ASSERT_EQ(hex.Fault, TCipherFault::None) << "line " << hex.Line;
  const auto lines = SplitLines(std::string_view(hex.Text));
  ASSERT_FALSE(lines.empty());

  std::uint32_t base = 0;
  std::uint32_t next = c.start;  // where the next data record of a placeholder belongs
  std::uint32_t end = c.start;
  std::vector<std::uint8_t> image;
  std::size_t ends = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto record = ParseRecord(lines[i], base);
    ASSERT_TRUE(record) << "line " << i + 1 << ": " << lines[i];
    if (record->type == 0x04) {
      ASSERT_EQ(record->data.size(), 2u);
      base = static_cast<std::uint32_t>(record->data[0] << 24 | record->data[1] << 16);
    } else if (record->type == 0x01) {
      ++ends;
      EXPECT_EQ(i + 1, lines.size()) << "the end record closes the image";
    } else if (record->type == 0x00) {
      ASSERT_GE(record->address, c.start) << "line " << i + 1;
      ASSERT_LE(record->address + record->data.size(), c.limit) << "line " << i + 1;
      // Without an 04 record at a 64 KiB boundary, the addresses would fall back by 64 KiB.
      if (kPlaceholders) {
        ASSERT_EQ(record->address, next) << "line " << i + 1;
      }
      next = record->address + static_cast<std::uint32_t>(record->data.size());
      end = std::max(end, next);
      image.resize(end - c.start);
      std::copy(record->data.begin(), record->data.end(),
                image.begin() + (record->address - c.start));
    }
  }
  EXPECT_EQ(ends, 1u);
  ASSERT_GE(image.size(), 8u);

  const std::uint32_t stack = U32LE(image, 0);
  const std::uint32_t reset = U32LE(image, 4);
  EXPECT_GE(stack, 0x20000000u);
  EXPECT_LE(stack, 0x20020000u);
  EXPECT_EQ(reset & 1, 1u) << "Thumb code";
  EXPECT_GE(reset, c.start);
  EXPECT_LT(reset, end);

  if (!kPlaceholders) GTEST_SKIP() << "real firmware: its own layout";
  EXPECT_GE(lines.size(), c.minLines);
  EXPECT_LE(lines.size(), c.maxLines);
  if (c.carriesVersion) {
    const std::size_t at = firmware::kVersionOffset;
    ASSERT_GE(image.size(), at + firmware::kVersionFieldBytes);
    const std::string field(image.begin() + at, image.begin() + at + firmware::kVersionFieldBytes);
    EXPECT_EQ(field, std::string("V4.1.2d") + std::string(9, '\0'));
  }
}

// Limits: F101 before its checksum slot at 0x0801D7FC; the F405 boot program before the
// personal block at the end of its 16 KiB sector; the F405 application before its checksum word
// at 0x0807FFFC.
INSTANTIATE_TEST_SUITE_P(
    Images, EmbeddedFirmware,
    ::testing::Values(FirmwareCase{"re_voza_101_hex", 0x08000000, 0x0801D7FC, true, 6000, 7500},
                      FirmwareCase{"re_voza_bootloader_405_hex", 0x08000000, 0x08003FD8, false, 500,
                                   1000},
                      FirmwareCase{"re_voza_405_hex", 0x08020000, 0x0807FFFC, true, 21000, 23000}));

}  // namespace
}  // namespace trivane
