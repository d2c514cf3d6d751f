/*
 * Moves data between the controllers' mirrors and the communication engine, one step per call of
 * Timer1Timer. For each of five task kinds and each controller with a host, a section first polls
 * that kind's task in flight, and if it ended successfully copies its answer into the mirror. Only
 * when nothing of that kind remains in flight does it take the lowest flagged request, queue a
 * task for it and keep the task's identifier in InFlight. All of this state lives in TPanelShared,
 * and the lock is taken only around each read or write of it, never across an engine call.
 */
#include "panel/panel_traffic.h"

#include <optional>
#include <string>

namespace trivane {

namespace {

using TIds = std::array<std::int32_t, kPanelControllers>;

// Connection settings copied out under the lock, so a section can pass them to the engine after
// releasing it.
struct TTarget {
  std::u16string Host;
  std::uint16_t Port = 0;
  std::u16string Pass;
  bool Keep = false;
};

// Relies on the order of TStatus: every value at or above statResTimeOut counts as ended, those
// below as still running.
bool IsFinal(TStatus s) {
  return s >= statResTimeOut;
}

// A controller with a host, with what its tasks are queued with.
std::optional<TTarget> TargetOf(std::mutex& lock, const TPanelShared& shared, std::size_t c) {
  std::lock_guard guard(lock);
  const TTrivaneCnf& cnf = shared.TrivaneCnf;
  // An empty host skips this controller for the section.
  if (cnf.Host[c].empty()) return std::nullopt;
  return TTarget{cnf.Host[c], cnf.Port[c], cnf.Pass[c], cnf.Keep[c]};
}

// The pointer-to-member lets one helper serve each identifier array of TPanelInFlight.
std::int32_t IdOf(std::mutex& lock, const TPanelShared& shared, TIds TPanelInFlight::*ids,
                  std::size_t c) {
  std::lock_guard guard(lock);
  return (shared.InFlight.*ids)[c];
}

// Polls the task in flight (Poll returns its status and stores what it brought under the
// lock via OnOk); true when none is in flight afterwards, so the next one may be queued.
template <class PollFn, class OkFn>
bool PollInFlight(std::mutex& lock, TPanelShared& shared, TIds TPanelInFlight::*ids, std::size_t c,
                  PollFn poll, OkFn onOk) {
  const std::int32_t id = IdOf(lock, shared, ids, c);
  // Identifier 0 marks an empty slot.
  if (id == 0) return true;
  // The engine is asked without the lock held.
  const TStatus status = poll(id);
  // A running task blocks the next one of its kind for this controller.
  if (!IsFinal(status)) return false;
  std::lock_guard guard(lock);
  (shared.InFlight.*ids)[c] = 0;
  TTrivaneMap& map = shared.TrivaneMap[c];
  // Status follows the last ended task of any kind: true only for STATRESOK, so a timeout sets it
  // false and leaves the mirror's values as they were.
  map.Status = status == STATRESOK;
  if (map.Status) onOk(map);
  return true;
}

void StoreId(std::mutex& lock, TPanelShared& shared, TIds TPanelInFlight::*ids, std::size_t c,
             std::int32_t id) {
  std::lock_guard guard(lock);
  (shared.InFlight.*ids)[c] = id;
}

// Entries 0 to Multi-1 describe the flagged groups in order; AnalValue holds kPanelGroupPoints
// values for each packed entry.
struct TTerminalRequest {
  std::uint8_t Multi = 0;
  std::array<std::uint8_t, kTerminalGroups> No{};
  std::array<std::uint8_t, kTerminalGroups> DigiValue{};
  std::array<TDigitalCmd, kTerminalGroups> DigiCmd{};
  std::array<float, kTerminalPoints> AnalValue{};
  std::array<TAnalogCmd, kTerminalGroups> AnalCmd{};
};

// Runs under the caller's lock. Example: with groups 2 and 5 flagged, Multi is 2, No is {2, 5},
// and points 16 to 23 fill entry 0.
TTerminalRequest CollectGroups(TTrivaneMap& map) {
  TTerminalRequest r;
  for (std::size_t g = 0; g < kPanelGroups; ++g) {
    if (!map.DA_Snd[g]) continue;
    const std::size_t i = r.Multi++;
    r.No[i] = static_cast<std::uint8_t>(g);
    for (std::size_t k = 0; k < kPanelGroupPoints; ++k) {
      // Bit k of the entry is point k of the group: points 16 and 18 on give 0b101, which is 5.
      if (map.D_Out[kPanelGroupPoints * g + k]) r.DigiValue[i] |= std::uint8_t(1u << k);
      r.AnalValue[kPanelGroupPoints * i + k] = map.A_Out[kPanelGroupPoints * g + k];
    }
    r.DigiCmd[i] = sterDigiDir;
    r.AnalCmd[i] = sterAnalAll;
    // Cleared when packed; a flag set again afterwards is sent by a later task.
    map.DA_Snd[g] = false;
  }
  return r;
}

void Terminal(std::mutex& lock, TPanelShared& shared, TCommTask& engine, std::size_t c,
              const TTarget& target) {
  // Filled by GetTaskStatus through the refs in poll; store then reads the same buffers.
  TTaskType type{};
  std::int32_t count = 0;
  std::array<std::uint8_t, kTerminalGroups> groups{};
  bool validD[kTerminalGroups] = {};
  bool validA[kTerminalGroups] = {};
  bool digi[kTerminalPoints] = {};
  float anal[kTerminalPoints] = {};
  const auto poll = [&](std::int32_t id) {
    TaskResultRefs refs;
    refs.TaskType = &type;
    refs.ResVar = &count;
    refs.ResBufor = groups;
    refs.ResValD = validD;
    refs.ResValA = validA;
    refs.ResDigi = digi;
    refs.ResAnal = anal;
    return engine.GetTaskStatus(id, refs);
  };
  const auto store = [&](TTrivaneMap& map) {
    if (type != taskTerminal) return;
    // Clamps the answered count to 0..kTerminalGroups, so -1 gives 0 and a larger count gives
    // kTerminalGroups.
    const std::size_t answered = std::min<std::size_t>(count < 0 ? 0 : count, kTerminalGroups);
    for (std::size_t p = 0; p < answered; ++p) {
      // The answer's group number is not masked; a group the mirror has no room for is
      // dropped rather than written past the mirror or onto another group.
      const std::size_t g = groups[p];
      if (g >= kPanelGroups) continue;
      for (std::size_t k = 0; k < kPanelGroupPoints; ++k) {
        // Per-entry validity decides what is copied: entry p's value at 8p+k lands on point 8g+k.
        if (validD[p]) map.D_Inp[kPanelGroupPoints * g + k] = digi[kPanelGroupPoints * p + k];
        if (validA[p]) map.A_Inp[kPanelGroupPoints * g + k] = anal[kPanelGroupPoints * p + k];
      }
    }
  };
  if (!PollInFlight(lock, shared, &TPanelInFlight::Id_DA, c, poll, store)) return;
  TTerminalRequest r;
  {
    std::lock_guard guard(lock);
    r = CollectGroups(shared.TrivaneMap[c]);
  }
  // No group flagged: nothing is queued.
  if (r.Multi == 0) return;
  // The engine call, an argument, runs before StoreId takes the lock.
  StoreId(lock, shared, &TPanelInFlight::Id_DA, c,
          engine.AddTaskTerminal(target.Host, target.Port, target.Pass, r.Multi, r.No, r.DigiValue,
                                 r.DigiCmd, r.AnalValue, r.AnalCmd, target.Keep));
}

// The lowest flagged entry, its flag cleared; nothing when none is flagged.
template <std::size_t N>
std::optional<std::size_t> TakeLowest(std::array<bool, N>& flags) {
  // The lowest index wins, one per step, so flags 3 and 7 need two tasks.
  for (std::size_t i = 0; i < N; ++i) {
    if (flags[i]) {
      flags[i] = false;
      return i;
    }
  }
  return std::nullopt;
}

void NumberWrite(std::mutex& lock, TPanelShared& shared, TCommTask& engine, std::size_t c,
                 const TTarget& target) {
  const auto poll = [&](std::int32_t id) { return engine.GetTaskStatus(id); };
  // A write brings back nothing to store.
  if (!PollInFlight(lock, shared, &TPanelInFlight::Id_NumWr, c, poll, [](TTrivaneMap&) {})) {
    return;
  }
  std::optional<std::size_t> n;
  std::int32_t value = 0;
  {
    std::lock_guard guard(lock);
    TTrivaneMap& map = shared.TrivaneMap[c];
    n = TakeLowest(map.N_Snd);
    // Taken in the same lock as the flag, so the value sent is the one flagged.
    if (n) value = map.Numer[*n];
  }
  if (!n) return;
  StoreId(lock, shared, &TPanelInFlight::Id_NumWr, c,
          engine.AddTaskSterVar(target.Host, target.Port, target.Pass,
                                static_cast<std::uint8_t>(*n), value, target.Keep));
}

void NumberRead(std::mutex& lock, TPanelShared& shared, TCommTask& engine, std::size_t c,
                const TTarget& target) {
  TTaskType type{};
  std::int32_t value = 0;
  const auto poll = [&](std::int32_t id) {
    TaskResultRefs refs;
    refs.TaskType = &type;
    refs.ResVar = &value;
    return engine.GetTaskStatus(id, refs);
  };
  const auto store = [&](TTrivaneMap& map) {
    // Runs under the lock; Id_NumNo holds the number this read asked for, and the modulo keeps the
    // index inside Numer.
    if (type == taskVarRead) map.Numer[shared.InFlight.Id_NumNo[c] % kPanelNumbers] = value;
  };
  if (!PollInFlight(lock, shared, &TPanelInFlight::Id_NumRd, c, poll, store)) return;
  std::optional<std::size_t> n;
  {
    std::lock_guard guard(lock);
    n = TakeLowest(shared.TrivaneMap[c].N_Req);
  }
  if (!n) return;
  const auto no = static_cast<std::uint8_t>(*n);
  // Queued without the lock; the identifier and the number are then stored together so store
  // always finds the matching number.
  const std::int32_t id =
      engine.AddTaskReadVar(target.Host, target.Port, target.Pass, no, target.Keep);
  std::lock_guard guard(lock);
  shared.InFlight.Id_NumRd[c] = id;
  shared.InFlight.Id_NumNo[c] = no;
}

void TextWrite(std::mutex& lock, TPanelShared& shared, TCommTask& engine, std::size_t c,
               const TTarget& target) {
  const auto poll = [&](std::int32_t id) { return engine.GetTaskStatus(id); };
  if (!PollInFlight(lock, shared, &TPanelInFlight::Id_TxtWr, c, poll, [](TTrivaneMap&) {})) {
    return;
  }
  std::optional<std::size_t> t;
  std::u16string text;
  {
    std::lock_guard guard(lock);
    TTrivaneMap& map = shared.TrivaneMap[c];
    t = TakeLowest(map.T_Snd);
    // Copied under the lock, so a later edit does not reach this task.
    if (t) text = map.Text[*t];
  }
  if (!t) return;
  StoreId(lock, shared, &TPanelInFlight::Id_TxtWr, c,
          engine.AddTaskSterTxt(target.Host, target.Port, target.Pass,
                                static_cast<std::uint8_t>(*t), text, target.Keep));
}

void TextRead(std::mutex& lock, TPanelShared& shared, TCommTask& engine, std::size_t c,
              const TTarget& target) {
  TTaskType type{};
  std::u16string text;
  const auto poll = [&](std::int32_t id) {
    TaskResultRefs refs;
    refs.TaskType = &type;
    refs.ResTxt = &text;
    return engine.GetTaskStatus(id, refs);
  };
  const auto store = [&](TTrivaneMap& map) {
    // Same as the number read: Id_TxtNo picks the slot, kept inside Text by the modulo.
    if (type == taskTxtRead) map.Text[shared.InFlight.Id_TxtNo[c] % kPanelTexts] = text;
  };
  if (!PollInFlight(lock, shared, &TPanelInFlight::Id_TxtRd, c, poll, store)) return;
  std::optional<std::size_t> t;
  {
    std::lock_guard guard(lock);
    t = TakeLowest(shared.TrivaneMap[c].T_Req);
  }
  if (!t) return;
  const auto no = static_cast<std::uint8_t>(*t);
  const std::int32_t id =
      engine.AddTaskReadTxt(target.Host, target.Port, target.Pass, no, target.Keep);
  std::lock_guard guard(lock);
  shared.InFlight.Id_TxtRd[c] = id;
  shared.InFlight.Id_TxtNo[c] = no;
}

using TSection = void (*)(std::mutex&, TPanelShared&, TCommTask&, std::size_t, const TTarget&);
// The order of the sections within one step.
constexpr TSection kSections[] = {Terminal, NumberWrite, NumberRead, TextWrite, TextRead};

}  // namespace

void Timer1Timer(std::mutex& Lock, TPanelShared& Shared, TCommTask& CommTask) {
  for (const TSection section : kSections) {
    for (std::size_t c = 0; c < kPanelControllers; ++c) {
      // Read again for each section and controller, so a changed host applies from the next
      // section on.
      const auto target = TargetOf(Lock, Shared, c);
      if (target) section(Lock, Shared, CommTask, c, *target);
    }
  }
}

}  // namespace trivane
