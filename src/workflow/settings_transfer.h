#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "link/comm_task.h"
#include "workflow/connection.h"
#include "workflow/edition.h"
#include "workflow/poll_step.h"
#include "workflow/settings_images.h"

namespace trivane {

// How the read and write workflows move an edition's two images: the progress bar counts bytes
// of image moved, estimated from each step's percentage, and the second image's messages name
// what it holds (texts on KVA, number and text variables on KVB).
struct TEditionTransfer {
  std::int32_t Maximum;       // both images
  std::int32_t AfterConfig;   // the configuration image moved
  std::int32_t ConfigFactor;  // bar units per percent of the configuration step
  std::int32_t VarsFactor;    // bar units per percent of the variables step
  std::u16string_view VarsReading;
  std::u16string_view VarsRead;
  std::u16string_view VarsWriting;
  std::u16string_view VarsWritten;

  TStepSpec ConfigStep(TStepKind kind) const { return {kind, 0, ConfigFactor}; }
  TStepSpec VarsStep(TStepKind kind) const { return {kind, AfterConfig, VarsFactor}; }
};

// Null for no edition.
const TEditionTransfer* TransferOf(TEdition edition);

// The edition's images as the bytes a read step fills; empty for no edition.
std::span<std::uint8_t> ConfigImageOf(TSettingsImages& images, TEdition edition);
std::span<std::uint8_t> VarsImageOf(TSettingsImages& images, TEdition edition);

// Queue the version task.
std::int32_t QueueVersion(TCommTask& engine, const TConnection& c);

// Queue the edition's read or save of one image and give the task identifier; 0 (no task) for
// no edition. Saves copy the image at once.
std::int32_t QueueConfigRead(TCommTask& engine, const TConnection& c, TEdition edition);
std::int32_t QueueVarsRead(TCommTask& engine, const TConnection& c, TEdition edition);
std::int32_t QueueConfigSave(TCommTask& engine, const TConnection& c, TEdition edition,
                             const TSettingsImages& images);
std::int32_t QueueVarsSave(TCommTask& engine, const TConnection& c, TEdition edition,
                           const TSettingsImages& images);

}  // namespace trivane
