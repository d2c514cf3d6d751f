#pragma once

// The resources built into the program: the enciphered firmware images, the F405 boot program,
// the F101 block, and the controller's web pages, style sheets, graphics and text lists. The
// build makes them into one table (see tools/embed); they are read-only and live as long as the
// program. Only the programs, and the tests of what they carry, link this table: everything
// else takes its resources through a TResourceSource.

#include <cstdint>
#include <span>
#include <string_view>

#include "images/resource_source.h"

namespace trivane {

struct TEmbeddedResource {
  std::string_view Name;  // as the file it was made from is named
  std::span<const std::uint8_t> Bytes;
};

// Every built-in resource, ordered by name without regard to case.
std::span<const TEmbeddedResource> EmbeddedResourceList();

// A source over the built-in resources; names are looked up without regard to case. The bytes
// it hands out stay valid for the whole run.
TResourceSource EmbeddedResources();

}  // namespace trivane
