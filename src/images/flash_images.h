#pragma once

// The flash image a controller is programmed with: Buf_STM, the on-chip flash window that the
// firmware images are loaded into, and Buf_DB, the web resource area. One object holds both and
// is owned by whoever makes it; preparations overwrite only what they load or fill, so Buf_STM
// keeps between preparations what no load touched. Nothing here throws: operations return a
// Boolean and leave the reason of their last failure in LastError. Used from one thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/flash_items.h"
#include "images/flash_layout.h"
#include "images/hex_cipher.h"
#include "images/res_cfg.h"
#include "images/resource_source.h"

namespace trivane {

enum class TImageFault : std::uint8_t {
  None,
  MissingResource,  // no resource of that name
  UnreadableFile,   // a user file that cannot be opened or read
  FileTooLarge,     // a user file larger than the whole resource area, refused unread
  DamagedLine,      // a line of an enciphered image that cannot be deciphered (see Cipher)
  NotHexField,      // a record field that the load needs is not hexadecimal
  ShortRecord,      // a record line that ends before a field the load needs
  OutsideWindow,    // a binary image whose offset lies outside the flash window
  DoesNotFit,       // a binary image that runs past the end of the flash window
  BadItemNumber,    // an item number of 192 or more
  BadItemSize,      // a negative fill, or a binary item smaller than 1 byte
  ItemOccupied,     // the item's directory entry is already written
  PreviousMissing,  // the item before it has not been added
  AreaFull,         // the item would end beyond the last usable byte of the area
  EmptyItem,        // a resource or file of 0 bytes (its entry is written all the same)
};

struct TImageError {
  TImageFault Fault = TImageFault::None;
  TCipherFault Cipher = TCipherFault::None;  // for DamagedLine
  std::string Source;                        // the resource name, or the file name in UTF-8
  std::size_t Line = 0;                      // 1-based line of an image, 0 when none applies
  int Item = -1;                             // the item number for the add operations
};

// A Polish text for the operator, naming the resource or file and, where there is one, the line.
std::u16string ImageErrorText(const TImageError& error);

class TFlashImages final {
 public:
  // Both buffers start zero. Every resource is looked up through `resources`.
  explicit TFlashImages(TResourceSource resources);
  TFlashImages(const TFlashImages&) = delete;
  TFlashImages& operator=(const TFlashImages&) = delete;

  std::span<std::uint8_t, kBufStmSize> Buf_STM() {
    return std::span<std::uint8_t, kBufStmSize>(stm_);
  }
  std::span<const std::uint8_t, kBufStmSize> Buf_STM() const {
    return std::span<const std::uint8_t, kBufStmSize>(stm_);
  }
  std::span<std::uint8_t, kBufDbSize> Buf_DB() { return std::span<std::uint8_t, kBufDbSize>(db_); }
  std::span<const std::uint8_t, kBufDbSize> Buf_DB() const {
    return std::span<const std::uint8_t, kBufDbSize>(db_);
  }

  // Why the last failed operation failed; Fault is None after a success.
  const TImageError& LastError() const { return lastError_; }

  // ---- Buf_STM ----

  // Loads an enciphered Intel HEX resource (lines separated by CR LF). False when the resource
  // is missing (Buf_STM unchanged) or a line is damaged: the load stops there, and what earlier
  // lines stored stays. Data outside the flash window is dropped without a fault.
  bool Buf_STM_LoadHexFromStream(std::string_view ResourceName);

  // Copies a whole resource to flash address Offset. Refused, with nothing written, when Offset
  // lies outside the window or the resource does not fit before its end.
  bool Buf_STM_LoadBinFromStream(std::string_view ResourceName, std::uint32_t Offset);

  // Sets Size bytes from flash address Offset to Data when the window holds the run; otherwise
  // does nothing. The run must end below 0x080FFFFF, so a fill never reaches the window's last
  // byte.
  void Buf_STM_Fill(std::uint32_t Offset, std::uint32_t Size, std::uint8_t Data);

  // ---- Buf_DB ----
  //
  // Each add sets FreeFlash to 0 first and, when it succeeds, to the bytes left after the new
  // item. Item IdNo must be below 192 with an empty entry, and item IdNo − 1 must exist; the
  // item starts where that one ends and must end at or below 0x7FFFF.

  // Size bytes of Value (Size may be 0: the next item then starts at the same offset).
  bool Buf_DB_AddFill(std::uint8_t IdNo, std::int32_t Size, std::uint8_t Value,
                      std::int32_t& FreeFlash);

  // An item of Size bytes (at least 1) starting with the first Copy bytes of Data; the rest is
  // zero. Never copies more than the item or Data holds.
  bool Buf_DB_AddBin(std::uint8_t IdNo, std::int32_t Size, std::int32_t Copy,
                     std::span<const std::uint8_t> Data, std::int32_t& FreeFlash);

  // A whole resource, or a whole file, as an item; HTML pages are compacted first. Content of
  // 0 bytes writes its (empty) entry but fails.
  bool Buf_DB_LoadFromStream(std::uint8_t IdNo, std::string_view ResourceName,
                             std::int32_t& FreeFlash);
  bool Buf_DB_LoadFromFile(std::uint8_t IdNo, const std::filesystem::path& FileName,
                           std::int32_t& FreeFlash);

  // ---- Assembly ----

  // Assembles the flash image of a board: Cpu "F101" or "F405" (any other text changes nothing
  // and succeeds). With Update the resource area is what a firmware update sends; without it,
  // the full image with the web resources, where the F101 board's item 4 holds pText when given.
  // The first step that fails ends the preparation with false, leaving the buffers as far as
  // they got; FreeFlash is 0 after a failed add and unchanged after a missing firmware image.
  bool Buf_STM_Buf_DB_Prepare(std::u16string_view Cpu, bool Update,
                              std::optional<std::span<const std::uint8_t, kKvaTextBytes>> pText,
                              std::int32_t& FreeFlash, const TResCfg& ResCfg);

 private:
  std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name);
  bool Fail(TImageError error);
  bool Fail(TImageFault fault, std::string_view source, int item = -1);
  // Checks and writes the entry of a new item of `size` bytes; its start, or nothing on failure.
  std::optional<std::size_t> PlaceItem(std::uint8_t IdNo, std::uint64_t size,
                                       std::int32_t& FreeFlash);
  bool AddContent(std::uint8_t IdNo, std::span<const std::uint8_t> content, std::string_view source,
                  std::int32_t& FreeFlash);
  bool AddTable(TBoard board, const TResCfg& ResCfg, std::int32_t& FreeFlash);
  bool PrepareF101(bool Update, std::optional<std::span<const std::uint8_t, kKvaTextBytes>> pText,
                   std::int32_t& FreeFlash, const TResCfg& ResCfg);
  bool PrepareF405(bool Update, std::int32_t& FreeFlash, const TResCfg& ResCfg);

  TResourceSource resources_;
  std::vector<std::uint8_t> stm_;
  std::vector<std::uint8_t> db_;
  TImageError lastError_;
};

}  // namespace trivane
