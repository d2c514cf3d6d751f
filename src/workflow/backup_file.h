#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace trivane {

// Binary backups (*.tvc, *.tvt) are raw images, byte for byte as the controller keeps them,
// with no header or checksum: the size is the only thing that can be checked.
enum class TBackupRead {
  NotOpened,  // the file cannot be read: nothing to say, nothing changed
  WrongSize,  // not exactly the image's size: the image is unchanged
  Loaded,
};

// Reads the file into `image` only when it holds exactly image.size() bytes.
TBackupRead ReadBackupFile(const std::filesystem::path& path, std::span<std::uint8_t> image);

}  // namespace trivane
