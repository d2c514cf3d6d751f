#pragma once

#include <filesystem>

#include "link/comm_task.h"
#include "workflow/connection.h"

namespace trivane {

class TDialogs;
class TFlashImages;

// What the program entry hands every tool window.
struct TToolContext {
  // Not owned; outlives the windows. Null means dialogs a person answers.
  TDialogs* Dialogs = nullptr;
  TConnectionPresets Presets = DefaultPresets();
  // Makes the engine's connections; empty means the engine's own TCP client.
  TCommTask::TransportFactory Transport;
  // Not owned: the data module's flash images, shared by every window; tests give their own.
  TFlashImages* FlashImages = nullptr;
  // Where the windows keep their files ("Res.txt", update backups); empty means the directory
  // the program started in. Tests give a folder of their own.
  std::filesystem::path WorkDir;
};

// The context's flash images, or the program's own when it names none.
TFlashImages& FlashImagesOf(const TToolContext& context);

// The context's work folder, or the start directory when it names none.
std::filesystem::path WorkDirOf(const TToolContext& context);

// The context's dialogs, or the process-wide Qt dialogs when it names none.
TDialogs& DialogsOf(const TToolContext& context);

}  // namespace trivane
