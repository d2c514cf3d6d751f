/*
 * Resets KVA and KVB configuration images to the cleared state that coding starts from.
 */
#include "config/records.h"

#include <cstring>

namespace trivane {

void ClearConfigImage(TTrivaneKVAConfig& Config) {
  std::memset(&Config, 0, sizeof Config);
  // Runs after memset, which would otherwise zero these entries too.
  Config.D_CirParam.fill(cirParamFresh);
}

void ClearConfigImage(TTrivaneKVBConfig& Config) {
  std::memset(&Config, 0, sizeof Config);
  Config.D_CirParam.fill(cirParamFresh);
}

}  // namespace trivane
