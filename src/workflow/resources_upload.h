#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/records.h"
#include "images/flash_images.h"
#include "images/res_cfg.h"
#include "workflow/edition.h"
#include "workflow/workflow.h"

namespace trivane {

inline constexpr std::u16string_view kMsgResourcesOk = u"Zasoby OK.";
inline constexpr std::u16string_view kMsgLoadingResources = u"Ładowanie zasobów trivane-a ...";
inline constexpr std::u16string_view kMsgResourcesLoaded = u"Zasoby załadowane OK.";
// Follows the failure message when the configuration was not written back after the flash save;
// the file named holds the configuration read before, as a backup the settings window imports.
inline constexpr std::u16string_view kMsgConfigNotRestored =
    u"Konfiguracja trivane-a nie została przywrócona, jej kopia jest w pliku";
inline constexpr std::u16string_view kMsgConfigNotKept =
    u"Konfiguracja trivane-a nie została przywrócona i nie można zapisać pliku";

// Progress units of the uploads: bytes moved, estimated from each step's percentage.
struct TUploadProgress {
  // KVA: configuration read, texts read, resource area, configuration written back.
  static constexpr std::int32_t kKvaAfterConfig = 8192;
  static constexpr std::int32_t kKvaAfterTexts = 40960;
  static constexpr std::int32_t kKvaAfterFlash = 565248;
  static constexpr std::int32_t kKvaMaximum = 573440;
  static constexpr std::int32_t kConfigFactor = 81;
  static constexpr std::int32_t kTextsFactor = 327;
  static constexpr std::int32_t kFlashFactor = 5242;
  // KVB: the resource area alone.
  static constexpr std::int32_t kKvbMaximum = 524288;
};

// Uploading the user's resources: the flash image assembled for the target edition from the
// program's resources and the user's list, sent as the resource area.
//
// On KVA the area starts at the controller's memory page 0, so its item 4 lies over the texts
// and its item 0 over the configuration pages: the texts are read first and assembled into
// item 4, and the configuration is read first and written back after the flash save. Steps
// (the window's timers): kConfigRead (Timer4), kTextsRead (Timer1), kFlashSave (Timer2),
// kConfigRestore (Timer5). On KVB the area holds neither and is assembled at once; its only
// step is kKvbFlashSave (Timer3).
class TResourcesUpload {
 public:
  enum KvaStep : int { kConfigRead, kTextsRead, kFlashSave, kConfigRestore };
  static constexpr int kKvbFlashSave = 0;

  struct TOptions {
    // Where the list is saved after a successful assembly; empty: it is not saved (the shell
    // leaves the list it was given as it is).
    std::filesystem::path SaveList;
  };

  // `images` is the shared flash image, assembled at the step that needs it.
  TResourcesUpload(TFlashImages& images, TEdition edition, TResCfg resCfg, TOptions options);
  TResourcesUpload(const TResourcesUpload&) = delete;
  TResourcesUpload& operator=(const TResourcesUpload&) = delete;

  TWorkflow& Flow() { return flow_; }
  // KVA: starts with the configuration read. KVB: assembles first; a failed assembly ends the
  // report failed with kMsgNoProgramResources and nothing queued. No edition: ends at once,
  // with nothing said.
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection);

  TEdition Edition() const { return edition_; }
  // Flash bytes left by the last successful assembly.
  std::int32_t FreeFlash() const { return freeFlash_; }
  bool Assembled() const { return assembled_; }
  const TTrivaneKVAText& TextsRead() const { return texts_; }
  const TTrivaneKVAConfig& ConfigRead() const { return config_; }

  // True from the moment the KVA flash save is queued (its item 0 wipes the configuration
  // pages) until the configuration read before is written back.
  bool ConfigAtRisk() const { return flashQueued_ && !restored_; }
  // After a failure with the configuration at risk: writes the configuration read, as a KVA
  // backup `stem`.tvc under `folder` (made when missing), and gives the text the operator is
  // told after the failure message, naming the file. Empty when nothing is at risk.
  std::u16string KeepConfig(const std::filesystem::path& folder, const std::string& stem) const;

 private:
  void AddKvaSteps();
  void AddKvbStep();
  bool Assemble(bool withTexts);
  int TextsDone(TWorkflow& flow);

  TFlashImages& images_;
  TEdition edition_;
  TResCfg resCfg_;
  TOptions options_;
  TWorkflow flow_;
  TTrivaneKVAConfig config_{};
  TTrivaneKVAText texts_{};
  std::int32_t freeFlash_ = 0;
  bool assembled_ = false;
  bool flashQueued_ = false;
  bool restored_ = false;
};

}  // namespace trivane
