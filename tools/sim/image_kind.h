#pragma once

// The images a simulated controller holds in its memory areas, by the names the command line
// uses for them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace trivane::sim {

// The whole KVA space comes first so that, loaded in this order, the settings and texts images
// land on top of a flash image that also covers their pages.
enum class ImageKind : std::uint8_t {
  Flash,      // the whole KVA space, pages 0-2047 (512 KiB)
  KVAConfig,  // KVA settings: pages 6-37 of the KVA space (8192 bytes)
  KVAText,    // KVA texts: pages 41-168 of the KVA space (32768 bytes)
  KVBConfig,  // KVB settings, their own space of 256 pages (65536 bytes)
  KVBVars,    // KVB variables, their own space of 65 pages (16640 bytes)
};

inline constexpr ImageKind kAllImageKinds[] = {
    ImageKind::Flash,     ImageKind::KVAConfig, ImageKind::KVAText,
    ImageKind::KVBConfig, ImageKind::KVBVars,
};

std::size_t ImageSize(ImageKind kind);

// Command-line names: "flash", "kva-config", "kva-text", "kvb-config", "kvb-vars".
std::string_view ImageKindName(ImageKind kind);
std::optional<ImageKind> ParseImageKind(std::string_view name);

// "KIND=FILE", e.g. "kva-config=backup.tvc"; the file name may not be empty.
std::optional<std::pair<ImageKind, std::string>> ParseImageSetting(std::string_view setting);

}  // namespace trivane::sim
