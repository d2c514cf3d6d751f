#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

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
  // False while the images hold what no coding built: kept as read after a failed check, or
  // imported from a backup file. The remap tables then do not describe the circuits in use, and
  // appending on top would hand out circuits the images already use, so it is refused.
  // A whole word rather than a bool, so the record has no padding and compares byte for byte.
  std::uint32_t RemapMatchesImages = 1;
};

static_assert(std::has_unique_object_representations_v<TSettingsImages>);

// The clear step: both configuration images as a fresh coding starts them (zeros, circuit
// parameters 1), both variables images and both remap tables zero (which again match).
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
