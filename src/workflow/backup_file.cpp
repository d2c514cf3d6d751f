#include "workflow/backup_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace trivane {

TBackupRead ReadBackupFile(const std::filesystem::path& path, std::span<std::uint8_t> image) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return TBackupRead::NotOpened;
  const std::streamoff size = file.tellg();
  if (size < 0) return TBackupRead::NotOpened;
  if (static_cast<std::uint64_t>(size) != image.size()) return TBackupRead::WrongSize;
  // Read aside first, so that a read cut short leaves the image as it was.
  std::vector<char> bytes(image.size());
  file.seekg(0);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return TBackupRead::NotOpened;
  }
  std::transform(bytes.begin(), bytes.end(), image.begin(),
                 [](char b) { return static_cast<std::uint8_t>(b); });
  return TBackupRead::Loaded;
}

}  // namespace trivane
