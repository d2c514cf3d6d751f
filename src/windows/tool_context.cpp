#include "windows/tool_context.h"

#include "windows/dialogs.h"

namespace trivane {

TDialogs& DialogsOf(const TToolContext& context) {
  static TQtDialogs qtDialogs;
  return context.Dialogs != nullptr ? *context.Dialogs : qtDialogs;
}

}  // namespace trivane
