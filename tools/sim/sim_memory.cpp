// SimController's memory areas, image files, expansion module records, terminal groups and
// what clients did with them.

#include <algorithm>

#include "sim/image_files.h"
#include "sim/sim_controller.h"

namespace trivane::sim {

// Copies the image out while the lock is held, so the returned bytes stay fixed even if other
// threads later change the state.
std::vector<std::uint8_t> SimController::Image(ImageKind kind) const {
  std::lock_guard lock(mutex_);
  const auto bytes = state_.Image(kind);
  return {bytes.begin(), bytes.end()};
}

// A span of any other length returns false and leaves the image untouched, so the copy never runs
// past the image's end.
bool SimController::SetImage(ImageKind kind, std::span<const std::uint8_t> bytes) {
  if (bytes.size() != ImageSize(kind)) return false;
  std::lock_guard lock(mutex_);
  std::copy(bytes.begin(), bytes.end(), state_.Image(kind).begin());
  return true;
}

// Files load in the map's key order and loading stops at the first file that cannot be read.
// Images loaded before it stay in place, and error holds ReadImageFile's message.
bool SimController::LoadImages(std::string& error) {
  for (const auto& [kind, path] : options_.loadImages) {
    std::vector<std::uint8_t> bytes;
    if (!ReadImageFile(path, kind, bytes, error)) return false;
    SetImage(kind, bytes);
  }
  return true;
}

// Each Image call takes the lock on its own, so images saved one after another may reflect
// different moments if clients write in between. Saving stops at the first failed write.
bool SimController::SaveImages(std::string& error) const {
  for (const auto& [kind, path] : options_.saveImages) {
    if (!WriteImageFile(path, Image(kind), error)) return false;
  }
  return true;
}

std::optional<std::array<std::uint8_t, kExm16Size>> SimController::ExpansionModule(
    std::uint8_t module) const {
  std::lock_guard lock(mutex_);
  // An out-of-range module number wraps around instead of failing, as do the group numbers in
  // TerminalGroupState and SetTerminalGroup.
  return state_.expansionModules[module % kExpansionModules];
}

TerminalGroup SimController::TerminalGroupState(std::uint8_t group) const {
  std::lock_guard lock(mutex_);
  return state_.terminalGroups[group % kTerminalGroups];
}

void SimController::SetTerminalGroup(std::uint8_t group, const TerminalGroup& state) {
  std::lock_guard lock(mutex_);
  state_.terminalGroups[group % kTerminalGroups] = state;
}

std::uint64_t SimController::Prepares() const {
  std::lock_guard lock(mutex_);
  return state_.prepares;
}

std::uint64_t SimController::Finishes() const {
  std::lock_guard lock(mutex_);
  return state_.finishes;
}

std::vector<LoggedRequest> SimController::RequestLog() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can walk the log without holding the lock.
  return {state_.requestLog.begin(), state_.requestLog.end()};
}

void SimController::ClearRequestLog() {
  std::lock_guard lock(mutex_);
  state_.requestLog.clear();
}

}  // namespace trivane::sim
