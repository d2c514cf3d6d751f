/*
 * Puts both editions' images and remap tables back to the state a fresh coding starts from.
 */
#include "workflow/settings_images.h"

#include <cstring>

namespace trivane {

void ClearSettingsImages(TSettingsImages& images) {
  ClearConfigImage(images.TrivaneKVAConfig);
  ClearConfigImage(images.TrivaneKVBConfig);
  std::memset(&images.TrivaneKVAText, 0, sizeof images.TrivaneKVAText);
  std::memset(&images.TrivaneKVBVars, 0, sizeof images.TrivaneKVBVars);
  std::memset(&images.DCircuitRemap, 0, sizeof images.DCircuitRemap);
  std::memset(&images.ACircuitRemap, 0, sizeof images.ACircuitRemap);
  // All-zero remap tables describe cleared images, so appending is allowed again.
  images.RemapMatchesImages = 1;
}

}  // namespace trivane
