#pragma once

// Whole-file reads and writes for the image and list files; failures of the platform are
// results here, never exceptions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace trivane {

// The most a file may hold to be read whole where no area bounds it.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;

enum class TFileRead { Read, Unreadable, TooLarge };
// The whole file into `bytes` when it holds at most `maxBytes`. Its size is looked at before any
// byte is read, and the read stops past `maxBytes` all the same (a device has no size), so a
// wrong pick in a file dialog never fills the memory.
TFileRead ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                        std::vector<std::uint8_t>& bytes);

// The whole file of at most kMaxFileBytes, or nothing when it cannot be opened or read (a folder
// included) or is larger.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Creates or truncates the file and writes `bytes`; false when that fails.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace trivane
