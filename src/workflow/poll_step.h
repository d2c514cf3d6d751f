#pragma once

#include <cstdint>
#include <string_view>

#include "link/task_types.h"
#include "workflow/status_messages.h"

namespace trivane {

// How one polled step of a workflow reports: its failure messages and how the task's
// percentage maps onto the window's progress bar (base + percentage * factor).
struct TStepSpec {
  TStepKind Kind = TStepKind::Read;
  std::int32_t ProgressBase = 0;
  std::int32_t ProgressFactor = 0;
};

// What a window does after one timer tick of a step.
struct TPollReaction {
  enum class Action {
    Wait,      // statFree, statWait: the timer fires again
    Progress,  // set the bar to Progress and wait for the next tick
    Fail,      // stop the timer, show Message, re-enable the controls
    Done,      // stop the timer, then the step's own continuation
  };
  Action What = Action::Wait;
  std::int32_t Progress = 0;
  std::u16string_view Message;
};

TPollReaction ReactToStatus(TStatus status, std::uint8_t progres, const TStepSpec& step);

}  // namespace trivane
