#include <algorithm>
#include <array>

#include "images/flash_checksum.h"
#include "images/flash_images.h"

namespace trivane {

namespace {

// F101: the firmware and, in its last 2 KB, a block of its own. An update sends both, with
// their checksum, as item 4 of the resource area; the board's boot code moves them into place.
constexpr char kF101Firmware[] = "re_voza_101_hex";
constexpr char kF101Block[] = "bootloader_2_1_4_bin";
constexpr std::uint32_t kF101BlockAddress = 0x0801D800;
constexpr std::int32_t kF101ConfigItemBytes = 8192;
constexpr std::int32_t kF101SmallItemBytes = 256;
constexpr std::uint8_t kF101ImageItem = 4;
constexpr std::size_t kF101ImageBytes = 0x1D800;
constexpr std::size_t kF101ChecksumSlot = 0x1D7FC;  // inside the checksummed range, as zero

// F405: its own boot program below the firmware, which starts at 0x08020000 and ends with its
// checksum; the resource area follows the firmware at 0x08080000.
constexpr char kF405Boot[] = "re_voza_bootloader_405_hex";
constexpr char kF405Firmware[] = "re_voza_405_hex";
// Sectors 1 to 3 hold the controller's own data; the image carries them erased (0xFF), as
// flash reads after erasing.
constexpr std::array<std::uint32_t, 3> kF405BlankSectors = {0x08004000, 0x08008000, 0x0800C000};
constexpr std::uint32_t kF405SectorBytes = 0x4000;
constexpr std::uint8_t kErasedFlash = 0xFF;
constexpr std::size_t kF405FirmwareStart = 0x20000;
constexpr std::size_t kF405FirmwareBytes = 0x60000;
constexpr std::size_t kF405ChecksumSlot = kF405FirmwareStart + kF405FirmwareBytes - 4;
constexpr std::size_t kF405AreaStart = 0x80000;
static_assert(kF405AreaStart + kBufDbSize == kBufStmSize);
static_assert(kF405FirmwareBytes <= kBufDbSize);

}  // namespace

bool TFlashImages::AddTable(TBoard board, const TResCfg& ResCfg, std::int32_t& FreeFlash) {
  for (const TItemRange& row : ItemRanges(board)) {
    for (std::size_t k = 0; k < row.Count; ++k) {
      const auto id = static_cast<std::uint8_t>(row.FirstItem + k);
      const std::size_t slot = row.FirstNumber + k - 1;
      const std::u16string* userFile = nullptr;
      if (row.Source == TItemSource::UserPage && slot < kUserSlots) userFile = &ResCfg.U_Cgi[slot];
      if (row.Source == TItemSource::UserGraphic && slot < kUserSlots) {
        userFile = &ResCfg.S_Gif[slot];
      }
      const bool added = userFile && !userFile->empty()
                             ? Buf_DB_LoadFromFile(id, UserFilePath(*userFile), FreeFlash)
                             : Buf_DB_LoadFromStream(id, ItemResourceName(row, k), FreeFlash);
      if (!added) return false;
    }
  }
  return true;
}

bool TFlashImages::PrepareF101(bool Update,
                               std::optional<std::span<const std::uint8_t, kKvaTextBytes>> pText,
                               std::int32_t& FreeFlash, const TResCfg& ResCfg) {
  if (!Buf_STM_LoadHexFromStream(kF101Firmware)) return false;
  if (!Buf_STM_LoadBinFromStream(kF101Block, kF101BlockAddress)) return false;
  std::fill(db_.begin(), db_.end(), std::uint8_t{0});

  if (!Buf_DB_AddFill(0, kF101ConfigItemBytes, 0, FreeFlash)) return false;
  for (std::uint8_t id = 1; id < kF101ImageItem; ++id) {
    if (!Buf_DB_AddFill(id, kF101SmallItemBytes, 0, FreeFlash)) return false;
  }

  constexpr auto kImageItemBytes = static_cast<std::int32_t>(kF101ImageBytes);
  bool added = false;
  if (Update) {
    StoreFlashChecksum(Buf_STM(), 0, kF101ImageBytes, kF101ChecksumSlot);
    added = Buf_DB_AddBin(kF101ImageItem, kImageItemBytes, kImageItemBytes,
                          Buf_STM().first(kF101ImageBytes), FreeFlash);
  } else if (pText) {
    added = Buf_DB_AddBin(kF101ImageItem, kImageItemBytes, static_cast<std::int32_t>(kKvaTextBytes),
                          *pText, FreeFlash);
  } else {
    added = Buf_DB_AddBin(kF101ImageItem, kImageItemBytes, 0, {}, FreeFlash);
  }
  if (!added) return false;
  return AddTable(TBoard::F101, ResCfg, FreeFlash);
}

bool TFlashImages::PrepareF405(bool Update, std::int32_t& FreeFlash, const TResCfg& ResCfg) {
  if (!Buf_STM_LoadHexFromStream(kF405Boot)) return false;
  if (!Buf_STM_LoadHexFromStream(kF405Firmware)) return false;
  for (const std::uint32_t sector : kF405BlankSectors) {
    Buf_STM_Fill(sector, kF405SectorBytes, kErasedFlash);
  }
  std::fill(db_.begin(), db_.end(), std::uint8_t{0});
  StoreFlashChecksum(Buf_STM(), kF405FirmwareStart, kF405FirmwareBytes - 4, kF405ChecksumSlot);

  const auto firmware = Buf_STM().subspan(kF405FirmwareStart, kF405FirmwareBytes);
  if (Update) {
    // An update sends the firmware alone through the resource area; there is no directory.
    std::copy(firmware.begin(), firmware.end(), db_.begin());
    return true;
  }
  if (!AddTable(TBoard::F405, ResCfg, FreeFlash)) return false;
  std::copy(db_.begin(), db_.end(), Buf_STM().begin() + kF405AreaStart);
  return true;
}

bool TFlashImages::Buf_STM_Buf_DB_Prepare(
    std::u16string_view Cpu, bool Update,
    std::optional<std::span<const std::uint8_t, kKvaTextBytes>> pText, std::int32_t& FreeFlash,
    const TResCfg& ResCfg) {
  lastError_ = {};
  if (Cpu == u"F101") return PrepareF101(Update, pText, FreeFlash, ResCfg);
  if (Cpu == u"F405") return PrepareF405(Update, FreeFlash, ResCfg);
  return true;
}

}  // namespace trivane
