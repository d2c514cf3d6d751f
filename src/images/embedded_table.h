#pragma once

// The table that the build generates from the resource files (tools/embed); only
// embedded_resources.cpp reads it.

#include <cstddef>

#include "images/embedded_resources.h"

namespace trivane {

// Ordered by name without regard to case; no two names are equal in that order.
extern const TEmbeddedResource kEmbeddedTable[];
extern const std::size_t kEmbeddedCount;

}  // namespace trivane
