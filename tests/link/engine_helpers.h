#pragma once

#include <chrono>
#include <thread>

#include "link/comm_task.h"

namespace trivane::testing {

// Polls like a window's timer until the task reports a final status (or a generous limit).
inline TStatus WaitFinal(TCommTask& engine, std::int32_t id, const TaskResultRefs& refs = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const TStatus s = engine.GetTaskStatus(id, refs);
    if (IsFinalStatus(s)) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return statFree;
}

}  // namespace trivane::testing
