#pragma once

// The "#settings" section: network, mail, serial and password settings (image offsets 0..283,
// laid out alike in both editions).

#include "config/config_text.h"
#include "config/kva_config.h"
#include "config/kvb_config.h"

namespace trivane {

// Called after the "#settings" header has been consumed. Codes lines until one that begins
// with "#" (left in place) or the end of the text. A line with no known key, a bad index, a
// missing "=" or an unreadable value fails with ceUnknownSetting; what earlier lines stored
// stays stored.
bool CodeKVASettings(TConfigText& Settings, TTrivaneKVAConfig& Config);
bool CodeKVBSettings(TConfigText& Settings, TTrivaneKVBConfig& Config);

}  // namespace trivane
