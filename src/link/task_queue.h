#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/task_records.h"

namespace trivane {

// One queue of task slots. Slots are allocated one by one and only ever appended, so a slot
// the worker is executing without the lock keeps its address while callers add new slots.
// All member functions must be called with the owning worker's lock held.
template <class T>
class TaskQueue {
 public:
  // The first free slot counting from the start, or a new one appended at the end.
  T& FindFree() {
    for (auto& slot : slots_) {
      if (slot->LoadStatus() == statFree) return *slot;
    }
    slots_.push_back(std::make_unique<T>());
    return *slots_.back();
  }

  // The first slot waiting to run. A block kind first continues the transfer it has in
  // progress, wherever its slot is: a task queued meanwhile into an earlier, freed slot must not
  // start before it, or the pages of two images would reach the controller mixed.
  T* PickRunnable(bool blockKind) {
    T* waiting = nullptr;
    for (auto& slot : slots_) {
      const TStatus s = slot->LoadStatus();
      if (blockKind && s == statProgress) return slot.get();
      if (s == statWait && waiting == nullptr) {
        waiting = slot.get();
        if (!blockKind) break;
      }
    }
    return waiting;
  }

  T* FindById(std::int32_t id) {
    for (auto& slot : slots_) {
      if (slot->Id == id && slot->LoadStatus() != statFree) return slot.get();
    }
    return nullptr;
  }

  bool Holds(std::int32_t id) const {
    for (const auto& slot : slots_) {
      if (slot->Id == id && slot->LoadStatus() != statFree) return true;
    }
    return false;
  }

  std::size_t size() const { return slots_.size(); }

 private:
  std::vector<std::unique_ptr<T>> slots_;
};

}  // namespace trivane
