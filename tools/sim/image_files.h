#pragma once

// Images kept in files between runs of the simulator: raw bytes, exactly the image's size.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/image_kind.h"

namespace trivane::sim {

// Reads the whole file into `out`. False, with a message naming the file, when it cannot be
// read or does not hold exactly the image's size.
bool ReadImageFile(const std::string& path, ImageKind kind, std::vector<std::uint8_t>& out,
                   std::string& error);

// Writes the bytes as the whole file, replacing it. False, with a message, on failure.
bool WriteImageFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error);

}  // namespace trivane::sim
