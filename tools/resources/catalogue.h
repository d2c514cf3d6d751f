#pragma once

// Every file the generator keeps in resources/: one for each resource name that the flash
// image assembly reads for either board, taken from the item tables themselves, and the
// binary blocks and lists the program carries besides.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trivane::resources {

struct TResourceFile {
  std::filesystem::path Path;  // relative to resources/: web resources under "web"
  std::vector<std::uint8_t> Bytes;
};

// Pages and lists are stored in Windows-1250. Empty, with `error` naming the resource, when a
// text holds a character that the code page lacks or a graphic cannot be coded.
std::vector<TResourceFile> AllResourceFiles(std::string& error);

}  // namespace trivane::resources
