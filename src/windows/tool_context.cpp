/*
 * Resolves a tool context's optional parts to defaults: function-local static Qt dialogs and flash
 * images, made on first use and shared by all callers, and the start folder.
 */
#include "windows/tool_context.h"

#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "windows/dialogs.h"
#include "workflow/flash_steps.h"

namespace trivane {

TDialogs& DialogsOf(const TToolContext& context) {
  static TQtDialogs qtDialogs;
  return context.Dialogs != nullptr ? *context.Dialogs : qtDialogs;
}

TFlashImages& FlashImagesOf(const TToolContext& context) {
  if (context.FlashImages != nullptr) return *context.FlashImages;
  // Built from the embedded resources once, on the first call that names no images.
  static TFlashImages own(EmbeddedResources());
  return own;
}

std::filesystem::path WorkDirOf(const TToolContext& context) {
  return context.WorkDir.empty() ? StartFolder() : context.WorkDir;
}

}  // namespace trivane
