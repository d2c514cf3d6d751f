/*
 * Assembles the flash images from the built-in resources for each board in both normal and update
 * mode, then checks the layout. In F405 update mode, Buf_DB must hold only the firmware, copied
 * from offset 0x20000 of Buf_STM, and freeFlash must stay unset. Otherwise more than 200 KiB must
 * remain free, and that space must begin where the last graphic entry in Buf_DB ends. F101 must
 * also carry the bootloader block at 0x1D800 of Buf_STM.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "embedded_names.h"
#include "images/flash_images.h"
#include "link/frame.h"

namespace trivane {
namespace {

using namespace trivane::testing;

// What must be left for the user's own pages and graphics on either board.
constexpr std::int32_t kUserSpaceBytes = 204800;
// A sentinel that shows whether Prepare wrote freeFlash at all.
constexpr std::int32_t kUntouched = -12345;

// Reads a little-endian word. The top byte is cast first so that shifting it by 24 stays unsigned.
std::uint32_t U32LE(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct AssemblyCase {
  const char16_t* cpu;
  bool update;
};

class EmbeddedAssembly : public ::testing::TestWithParam<AssemblyCase> {
 protected:
  // Each test case gets a new TFlashImages, so no buffer carries over between board and mode
  // combinations.
  std::unique_ptr<TFlashImages> images_ = std::make_unique<TFlashImages>(EmbeddedResources());
};

TEST_P(EmbeddedAssembly, SucceedsAndLeavesRoomForTheUser) {
  const AssemblyCase& c = GetParam();
  std::int32_t freeFlash = kUntouched;
  ASSERT_TRUE(images_->Buf_STM_Buf_DB_Prepare(c.cpu, c.update, std::nullopt, freeFlash, TResCfg{}))
      << static_cast<int>(images_->LastError().Fault) << " " << images_->LastError().Source;

  const bool f405 = std::u16string_view(c.cpu) == u"F405";
  if (f405 && c.update) {
    // The update sends the firmware alone: the area starts with its vector table.
    EXPECT_EQ(freeFlash, kUntouched);
    // Compares the first 0x60000 bytes of Buf_DB with the firmware area in Buf_STM.
    EXPECT_TRUE(std::equal(images_->Buf_DB().begin(), images_->Buf_DB().begin() + 0x60000,
                           images_->Buf_STM().begin() + 0x20000));
    EXPECT_EQ(U32LE(&images_->Buf_DB()[0]) >> 24, 0x20u) << "an initial stack pointer in RAM";
    return;
  }
  EXPECT_GT(freeFlash, kUserSpaceBytes);
  RecordProperty("FreeFlash", freeFlash);
  // The last user graphic ends where the free space begins.
  const int lastItem = f405 ? 165 : 149;
  // Each entry holds a big-endian offset followed by a big-endian length, so their sum is where
  // that graphic ends.
  const std::uint32_t end =
      GetU32BE(&images_->Buf_DB()[8 * lastItem]) + GetU32BE(&images_->Buf_DB()[8 * lastItem + 4]);
  // The subtraction is done in 64-bit signed arithmetic so that an end past kBufDbSize yields a
  // negative mismatch instead of wrapping around.
  EXPECT_EQ(static_cast<std::int64_t>(kBufDbSize) - end, freeFlash);
  if (!f405) {
    const auto block = Embedded("BOOTLOADER_2_1_4_BIN");
    EXPECT_TRUE(std::equal(block.begin(), block.end(), images_->Buf_STM().begin() + 0x1D800));
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, EmbeddedAssembly,
                         ::testing::Values(AssemblyCase{u"F101", false},
                                           AssemblyCase{u"F101", true},
                                           AssemblyCase{u"F405", false},
                                           AssemblyCase{u"F405", true}));

}  // namespace
}  // namespace trivane
