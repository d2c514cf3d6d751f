#pragma once

// Drives a workflow as a shell does and notes everything a face would have shown, in order.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "workflow/workflow.h"

namespace trivane::testing {

struct Shown {
  std::vector<std::u16string> messages;
  std::vector<int> steps;
  std::int32_t maximum = -1;
  std::int32_t progress = -1;
  TWorkflowReport last;
};

inline void Take(Shown& run, const TWorkflowReport& report) {
  for (const auto& m : report.Messages) run.messages.push_back(m);
  if (report.StepChanged) run.steps.push_back(report.Step);
  if (report.Maximum) run.maximum = *report.Maximum;
  if (report.Progress) run.progress = *report.Progress;
  run.last = report;
}

// Polls as a window's timers do: a wait step only once its interval has passed. `onStep` sees
// every step entered, e.g. to break the controller at a chosen point.
inline Shown Drive(TWorkflow& flow, TWorkflowReport started,
                   const std::function<void(int step)>& onStep = {}) {
  Shown run;
  Take(run, started);
  if (onStep && started.StepChanged) onStep(started.Step);
  for (int tick = 0; !run.last.Ended() && tick < 20000; ++tick) {
    const TWorkflow::TStep& step = flow.StepAt(flow.CurrentStep());
    std::this_thread::sleep_for(std::chrono::milliseconds(step.Queue ? 5 : step.IntervalMs));
    const TWorkflowReport report = flow.Poll();
    Take(run, report);
    if (onStep && report.StepChanged && !report.Ended()) onStep(report.Step);
  }
  return run;
}

}  // namespace trivane::testing
