/*
 * Loads firmware into the on-chip flash image from named resources and fills address ranges in it
 * with one byte value. Resources come either as enciphered Intel HEX, deciphered line by line and
 * applied as records, or as raw bytes copied at a flash address. Each loader clears the last error
 * first and reports a failure through Fail, which stores it and returns false so that a loader can
 * end with return Fail(...). Both images start zeroed at their full sizes.
 */
#include <algorithm>

#include "images/flash_images.h"
#include "images/hex_records.h"
#include "images/line_split.h"

namespace trivane {

TFlashImages::TFlashImages(TResourceSource resources)
    : resources_(std::move(resources)), stm_(kBufStmSize, 0), db_(kBufDbSize, 0) {}

// An empty source yields nothing without being called.
std::optional<std::span<const std::uint8_t>> TFlashImages::FindResource(std::string_view name) {
  if (!resources_) return std::nullopt;
  try {
    return resources_(name);
  } catch (...) {
    // A source that cannot deliver is a missing resource to the caller.
    return std::nullopt;
  }
}

bool TFlashImages::Fail(TImageError error) {
  lastError_ = std::move(error);
  return false;
}

bool TFlashImages::Fail(TImageFault fault, std::string_view source, int item) {
  TImageError error;
  error.Fault = fault;
  error.Source = std::string(source);
  error.Item = item;
  return Fail(std::move(error));
}

bool TFlashImages::Buf_STM_LoadHexFromStream(std::string_view ResourceName) {
  // Cleared first, so a successful load leaves no error from an earlier call.
  lastError_ = {};
  const auto resource = FindResource(ResourceName);
  if (!resource) return Fail(TImageFault::MissingResource, ResourceName);
  const std::string_view text(reinterpret_cast<const char*>(resource->data()), resource->size());
  const std::vector<std::string_view> lines = SplitLines(text);

  // One cipher for the whole resource, keyed anew for every line.
  THexCipher cipher;
  std::string record;
  // Carried from line to line: a type 04 or 05 record sets it for the data records after it; it
  // starts at 0.
  std::uint32_t addressBase = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TImageError error;
    error.Source = std::string(ResourceName);
    error.Line = i + 1;
    // The key depends on i, so the index must count every line, empty ones too; an empty line
    // deciphers to an empty record, which ApplyHexRecord skips.
    error.Cipher = cipher.Decipher(i, lines[i], record);
    if (error.Cipher != TCipherFault::None) {
      error.Fault = TImageFault::DamagedLine;
      return Fail(std::move(error));
    }
    switch (ApplyHexRecord(record, addressBase, Buf_STM())) {
      case THexRecordFault::None:
        continue;
      case THexRecordFault::NotHex:
        error.Fault = TImageFault::NotHexField;
        return Fail(std::move(error));
      case THexRecordFault::Short:
        error.Fault = TImageFault::ShortRecord;
        return Fail(std::move(error));
    }
  }
  return true;
}

bool TFlashImages::Buf_STM_LoadBinFromStream(std::string_view ResourceName, std::uint32_t Offset) {
  lastError_ = {};
  const auto resource = FindResource(ResourceName);
  if (!resource) return Fail(TImageFault::MissingResource, ResourceName);
  if (Offset < kFlashBase || Offset > kFlashLast) {
    return Fail(TImageFault::OutsideWindow, ResourceName);
  }
  // Offset is inside the window here, so start is at most kBufStmSize − 1 and the room left below
  // cannot underflow; Offset 0x080FFF00, for example, leaves 0x100 bytes.
  const std::size_t start = Offset - kFlashBase;
  if (resource->size() > kBufStmSize - start) return Fail(TImageFault::DoesNotFit, ResourceName);
  std::copy(resource->begin(), resource->end(), stm_.begin() + static_cast<std::ptrdiff_t>(start));
  return true;
}

void TFlashImages::Buf_STM_Fill(std::uint32_t Offset, std::uint32_t Size, std::uint8_t Data) {
  // In 64 bits: a size near 4 GiB must not wrap the end test around into the window.
  if (Offset < kFlashBase || Offset > kFlashLast) return;
  if (std::uint64_t{Offset} + Size > kFlashLast) return;
  const auto start = stm_.begin() + static_cast<std::ptrdiff_t>(Offset - kFlashBase);
  std::fill(start, start + static_cast<std::ptrdiff_t>(Size), Data);
}

}  // namespace trivane
