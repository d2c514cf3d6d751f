#include "workflow/poll_step.h"

namespace trivane {

TPollReaction ReactToStatus(TStatus status, std::uint8_t progres, const TStepSpec& step) {
  using Action = TPollReaction::Action;
  switch (status) {
    case statProgress:
      return {Action::Progress, step.ProgressBase + progres * step.ProgressFactor, {}};
    case statResTimeOut:
    case statResUnkn:
    case statResErr:
      return {Action::Fail, 0, FailureMessage(status, step.Kind)};
    case STATRESOK:
      return {Action::Done, 0, {}};
    case statFree:
    case statWait:
      break;
  }
  // Any other byte is not a status the engine hands out; waiting is the harmless reading.
  return {Action::Wait, 0, {}};
}

}  // namespace trivane
