#pragma once

#include <string_view>

#include "link/version_record.h"
#include "sim/sim_options.h"

namespace trivane::sim {

// The identification record the simulator answers to the version command.
TTrivaneVersion MakeIdentity(const SimOptions& options);

// Puts a version text into the record: cut to its 6 bytes, zero bytes after a shorter one.
void SetVersionText(TTrivaneVersion& identity, std::string_view version);

}  // namespace trivane::sim
