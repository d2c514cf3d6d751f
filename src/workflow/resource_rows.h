#pragma once

// What the resources window shows of the user's files and of the resource area: sizes as whole
// KiB, the row labels, and the free space left by an assembly for the target edition.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "images/flash_images.h"
#include "images/res_cfg.h"
#include "workflow/edition.h"

namespace trivane {

// A row label longer than this many characters is cut to them and followed by "...".
inline constexpr std::size_t kRowLabelChars = 16;

// Bytes of a file, or -1 when it does not exist, is no regular file or cannot be opened.
std::int64_t FileSize(const std::filesystem::path& file);

// A size of 1 or more as whole KiB rounded up followed by "kBi" ("1kBi" for 1 to 1024 bytes);
// "-" for 0 or less.
std::u16string SizeText(std::int64_t size);

// The label of a resource row for the file the user named: the size text and, unless it is
// "-", a blank and the name without its folder, cut to kRowLabelChars characters and "...".
std::u16string RowLabel(std::u16string_view fileName);

// The result of assembling the resource area for the target edition.
struct TResourceInfo {
  bool Ok = false;
  std::int32_t FreeFlash = 0;
  // The free space as the window shows it: the size text, "-" after a failure.
  std::u16string FreeText = u"-";
};

// Assembles the area for the edition (KVA: "F101", KVB: "F405"; never the update's area, and
// no text block). Fails for no edition, no images, or an assembly that fails (a user file that
// cannot be read, a full area); the window then warns with kMsgNoProgramResources.
TResourceInfo ResourceInfo(TFlashImages* images, TEdition edition, const TResCfg& resCfg);

// The board of an edition for the assembly; empty for no edition.
std::u16string_view CpuOf(TEdition edition);

}  // namespace trivane
