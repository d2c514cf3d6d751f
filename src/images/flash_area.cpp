/*
 * Adds numbered items to the web resource area (db_), whose front holds a directory with one entry
 * per item: a big-endian 32-bit start, then a big-endian 32-bit size. PlaceItem checks and writes
 * an entry and returns where the item's bytes go. Each public add resets FreeFlash and lastError_,
 * checks its arguments, and then fills or copies into the placed range. Each item starts where the
 * item before it ends, so items must be added in number order.
 */
#include <algorithm>

#include "images/file_bytes.h"
#include "images/flash_images.h"
#include "images/html_compaction.h"
#include "link/frame.h"

namespace trivane {

namespace {

// Copies the path's UTF-8 code units byte for byte into a std::string, so error texts can name the
// file.
std::string FileLabel(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

std::optional<std::size_t> TFlashImages::PlaceItem(std::uint8_t IdNo, std::uint64_t size,
                                                   std::int32_t& FreeFlash) {
  // The entry sits IdNo × kDbEntryBytes bytes from the start of db_. IdNo has already been checked
  // against kDbEntryCount by every caller.
  const auto entry = db_.begin() + static_cast<std::ptrdiff_t>(IdNo * kDbEntryBytes);
  // An entry with any nonzero byte counts as taken.
  if (std::any_of(entry, entry + kDbEntryBytes, [](std::uint8_t b) { return b != 0; })) {
    Fail(TImageFault::ItemOccupied, {}, IdNo);
    return std::nullopt;
  }
  std::uint64_t start = kDbFirstItemStart;
  if (IdNo > 0) {
    // Items lie back to back in number order, so the one before must exist to say where this
    // one starts.
    const std::uint8_t* previous = &*(entry - kDbEntryBytes);
    const std::uint32_t previousStart = GetU32BE(previous);
    // A zero start is read as "not added".
    if (previousStart == 0) {
      Fail(TImageFault::PreviousMissing, {}, IdNo);
      return std::nullopt;
    }
    // The sum is made in 64 bits, so a large start plus size cannot wrap. For example, a previous
    // start of 0x1000 with size 0x200 gives 0x1200.
    start = std::uint64_t{previousStart} + GetU32BE(previous + 4);
  }
  // Ending exactly at kDbItemEndLimit is allowed.
  if (start > kDbItemEndLimit || start + size > kDbItemEndLimit) {
    Fail(TImageFault::AreaFull, {}, IdNo);
    return std::nullopt;
  }
  // The entry is written only after every check passes, so a refused item leaves the directory as
  // it was.
  PutU32BE(&*entry, static_cast<std::uint32_t>(start));
  PutU32BE(&*entry + 4, static_cast<std::uint32_t>(size));
  // Free space is measured against the whole buffer, kBufDbSize, not against kDbItemEndLimit.
  FreeFlash = static_cast<std::int32_t>(kBufDbSize - (start + size));
  return static_cast<std::size_t>(start);
}

bool TFlashImages::Buf_DB_AddFill(std::uint8_t IdNo, std::int32_t Size, std::uint8_t Value,
                                  std::int32_t& FreeFlash) {
  FreeFlash = 0;
  lastError_ = {};
  // This check must come before PlaceItem, which indexes the directory by IdNo.
  if (IdNo >= kDbEntryCount) return Fail(TImageFault::BadItemNumber, {}, IdNo);
  // A fill of 0 bytes is accepted, so the next item starts at the same offset.
  if (Size < 0) return Fail(TImageFault::BadItemSize, {}, IdNo);
  const std::optional<std::size_t> start =
      PlaceItem(IdNo, static_cast<std::uint64_t>(Size), FreeFlash);
  if (!start) return false;
  std::fill_n(db_.begin() + static_cast<std::ptrdiff_t>(*start), Size, Value);
  return true;
}

bool TFlashImages::Buf_DB_AddBin(std::uint8_t IdNo, std::int32_t Size, std::int32_t Copy,
                                 std::span<const std::uint8_t> Data, std::int32_t& FreeFlash) {
  FreeFlash = 0;
  lastError_ = {};
  if (IdNo >= kDbEntryCount) return Fail(TImageFault::BadItemNumber, {}, IdNo);
  // A binary item must hold at least one byte, unlike a fill.
  if (Size < 1) return Fail(TImageFault::BadItemSize, {}, IdNo);
  const std::optional<std::size_t> start =
      PlaceItem(IdNo, static_cast<std::uint64_t>(Size), FreeFlash);
  if (!start) return false;
  // Never past the item (the next item's bytes) nor past the caller's data.
  const std::size_t copy =
      Copy > 0
          ? std::min({static_cast<std::size_t>(Copy), static_cast<std::size_t>(Size), Data.size()})
          : 0;
  std::copy_n(Data.begin(), copy, db_.begin() + static_cast<std::ptrdiff_t>(*start));
  return true;
}

bool TFlashImages::AddContent(std::uint8_t IdNo, std::span<const std::uint8_t> content,
                              std::string_view source, std::int32_t& FreeFlash) {
  std::vector<std::uint8_t> compacted;
  // The compacted bytes live in `compacted` for the rest of the call, so `content` stays valid
  // after rebinding. Their size, not the original's, is what gets placed.
  if (IsHtmlPage(content)) {
    compacted = CompactHtmlPage(content);
    content = compacted;
  }
  const std::optional<std::size_t> start = PlaceItem(IdNo, content.size(), FreeFlash);
  if (!start) {
    // PlaceItem reports its fault without a source, so the resource or file name is added here.
    lastError_.Source = std::string(source);
    return false;
  }
  std::copy(content.begin(), content.end(), db_.begin() + static_cast<std::ptrdiff_t>(*start));
  if (content.empty()) {
    // The entry stays written, so a later item can still follow it, but a failed add reports
    // no free flash.
    FreeFlash = 0;
    return Fail(TImageFault::EmptyItem, source, IdNo);
  }
  return true;
}

bool TFlashImages::Buf_DB_LoadFromStream(std::uint8_t IdNo, std::string_view ResourceName,
                                         std::int32_t& FreeFlash) {
  FreeFlash = 0;
  lastError_ = {};
  if (IdNo >= kDbEntryCount) return Fail(TImageFault::BadItemNumber, ResourceName, IdNo);
  const auto resource = FindResource(ResourceName);
  if (!resource) return Fail(TImageFault::MissingResource, ResourceName, IdNo);
  return AddContent(IdNo, *resource, ResourceName, FreeFlash);
}

bool TFlashImages::Buf_DB_LoadFromFile(std::uint8_t IdNo, const std::filesystem::path& FileName,
                                       std::int32_t& FreeFlash) {
  FreeFlash = 0;
  lastError_ = {};
  // The label is made first so that every fault below names the file.
  const std::string label = FileLabel(FileName);
  if (IdNo >= kDbEntryCount) return Fail(TImageFault::BadItemNumber, label, IdNo);
  // A file larger than the whole area could never fit; it is refused before it is read.
  std::vector<std::uint8_t> bytes;
  // The limit lets ReadFileBytes refuse an oversized file without reading it.
  switch (ReadFileBytes(FileName, kBufDbSize, bytes)) {
    case TFileRead::Read:
      break;
    case TFileRead::Unreadable:
      return Fail(TImageFault::UnreadableFile, label, IdNo);
    case TFileRead::TooLarge:
      return Fail(TImageFault::FileTooLarge, label, IdNo);
  }
  return AddContent(IdNo, bytes, label, FreeFlash);
}

}  // namespace trivane
