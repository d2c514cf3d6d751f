/*
 * Computes what the resources window shows. FileSize and SizeText turn a user file into its
 * rounded KiB text, and RowLabel adds the file's bare name. ResourceInfo runs a trial assembly for
 * the edition's board to report the free flash.
 */
#include "workflow/resource_rows.h"

#include <fstream>
#include <system_error>

#include "workflow/flash_steps.h"

namespace trivane {
namespace {

constexpr std::int64_t kKiB = 1024;

}  // namespace

std::int64_t FileSize(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file, a directory or an error while asking all give -1.
  if (!std::filesystem::is_regular_file(file, ec) || ec) return -1;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return -1;
  // A file that exists but cannot be read is no more use than a missing one.
  std::ifstream stream(file, std::ios::binary);
  if (!stream.is_open()) return -1;
  return static_cast<std::int64_t>(size);
}

std::u16string SizeText(std::int64_t size) {
  if (size <= 0) return u"-";
  // Rounds up to whole KiB: 1024 bytes give 1, 1025 bytes give 2.
  const std::int64_t kib = size / kKiB + (size % kKiB == 0 ? 0 : 1);
  const std::string digits = std::to_string(kib);
  std::u16string text(digits.begin(), digits.end());
  text += u"kBi";
  return text;
}

std::u16string RowLabel(std::u16string_view fileName) {
  // A missing, unreadable or empty file gives "-", and the label is then just "-" with no name.
  std::u16string label = SizeText(FileSize(UserFilePath(fileName)));
  if (label == u"-") return label;
  // Names come from a file dialog of either platform: both separators end a folder.
  const std::size_t slash = fileName.find_last_of(u"/\\");
  label += u' ';
  label += slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
  // The limit counts the whole label, size text included, so "12kBi " leaves 10 characters of the
  // name before the cut.
  if (label.size() > kRowLabelChars) {
    label.resize(kRowLabelChars);
    label += u"...";
  }
  return label;
}

std::u16string_view CpuOf(TEdition edition) {
  switch (edition) {
    case TEdition::KVA:
      return kCpuKVA;
    case TEdition::KVB:
      return kCpuKVB;
    case TEdition::None:
      break;
  }
  return {};
}

TResourceInfo ResourceInfo(TFlashImages* images, TEdition edition, const TResCfg& resCfg) {
  TResourceInfo info;
  // No images or no edition leaves the defaults: Ok false, FreeFlash 0 and FreeText "-".
  if (images == nullptr || edition == TEdition::None) return info;
  std::int32_t freeFlash = 0;
  // Assembled with update false and no text block; a failure also leaves the defaults.
  if (!images->Buf_STM_Buf_DB_Prepare(CpuOf(edition), false, std::nullopt, freeFlash, resCfg)) {
    return info;
  }
  info.Ok = true;
  info.FreeFlash = freeFlash;
  info.FreeText = SizeText(freeFlash);
  return info;
}

}  // namespace trivane
