#pragma once

#include <cstdint>
#include <span>

#include "config/records.h"
#include "link/task_records.h"

namespace trivane {

// What the settings window keeps between its workflows: the images of both editions at once
// (a step picks its pair by edition) and the circuit renumbering tables that the coder needs to
// append to what it coded before. About 120 KB, so the window holds it on the heap.
struct TSettingsImages {
  TTrivaneKVAConfig TrivaneKVAConfig;
  TTrivaneKVAText TrivaneKVAText;
  TTrivaneKVBConfig TrivaneKVBConfig;
  TTrivaneKVBVars TrivaneKVBVars;
  TDCircuitRemap DCircuitRemap;
  TACircuitRemap ACircuitRemap;
};

// The clear step: both configuration images as a fresh coding starts them (zeros, circuit
// parameters 1), both variables images and both remap tables zero.
void ClearSettingsImages(TSettingsImages& images);

static_assert(sizeof(TTrivaneKVAConfig) == kKVAConfigSize);
static_assert(sizeof(TTrivaneKVAText) == kKVATextSize);
static_assert(sizeof(TTrivaneKVBConfig) == kKVBConfigSize);
static_assert(sizeof(TTrivaneKVBVars) == kKVBVarsSize);

// An image as the bytes a task sends or fills, with the size the task expects.
template <class Record>
std::span<std::uint8_t, sizeof(Record)> ImageBytes(Record& record) {
  return std::span<std::uint8_t, sizeof(Record)>(reinterpret_cast<std::uint8_t*>(&record),
                                                 sizeof(Record));
}

template <class Record>
std::span<const std::uint8_t, sizeof(Record)> ImageBytes(const Record& record) {
  return std::span<const std::uint8_t, sizeof(Record)>(
      reinterpret_cast<const std::uint8_t*>(&record), sizeof(Record));
}

}  // namespace trivane
