#pragma once

// Whole-file reads and writes for the image and list files; failures of the platform are
// results here, never exceptions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace trivane {

// The whole file, or nothing when it cannot be opened or read (a folder included).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Creates or truncates the file and writes `bytes`; false when that fails.
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace trivane
