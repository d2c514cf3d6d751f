#pragma once

// The task traffic: every step turns the mirrors' marks into tasks of the engine, one of each
// kind per controller at a time, and stores the results of the tasks that ended.

#include <array>
#include <mutex>

#include "link/comm_task.h"
#include "panel/panel_types.h"

namespace trivane {

// Everything the request handlers and the traffic share, under one lock.
struct TPanelShared {
  TTrivaneCnf TrivaneCnf;
  std::array<TTrivaneMap, kPanelControllers> TrivaneMap{};
  TPanelInFlight InFlight;
};

// One step: terminal, number write, number read, text write, text read, each for all
// configured controllers before the next. The lock is taken for each look at Shared and never
// held while the engine is called, so no code holds it together with a worker's lock.
void Timer1Timer(std::mutex& Lock, TPanelShared& Shared, TCommTask& CommTask);

}  // namespace trivane
