#pragma once

#include "link/version_record.h"
#include "sim/sim_options.h"

namespace trivane::sim {

// The identification record the simulator answers to the version command.
TTrivaneVersion MakeIdentity(const SimOptions& options);

}  // namespace trivane::sim
