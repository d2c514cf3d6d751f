#pragma once

// All configuration records and the encodings inside them.

#include "config/byte_fields.h"
#include "config/circuit_remap.h"
#include "config/encodings.h"
#include "config/kva_config.h"
#include "config/kvb_config.h"
#include "config/macro_record.h"
#include "config/variable_images.h"

namespace trivane {

// The cleared state from which every fresh coding starts: all bytes 0 except D_CirParam, whose
// entries become OR without multiplier.
void ClearConfigImage(TTrivaneKVAConfig& Config);
void ClearConfigImage(TTrivaneKVBConfig& Config);

}  // namespace trivane
