#pragma once

// The firmware update: the check of the controller, then the workflow of its edition. Each
// object holds its workflow and what the workflow leaves behind; the steps refer to it, so it is
// made on the heap and never moved while it runs.

#include <cstdint>
#include <filesystem>
#include <string>

#include "images/flash_images.h"
#include "link/version_record.h"
#include "workflow/config_backup.h"
#include "workflow/edition.h"
#include "workflow/settings_images.h"
#include "workflow/workflow.h"

namespace trivane {

// Firmware versions a controller may be updated from.
bool UpdateAccepted(const TTrivaneVersion& version);

// Waits after the update command, while the controller restarts into the new firmware.
inline constexpr int kKvaRestartWaitMs = 10000;
inline constexpr int kKvbRestartWaitMs = 15000;

// Progress bar maxima: bytes moved by each edition's workflow.
inline constexpr std::int32_t kKvaUpdateMaximum = 614400;
inline constexpr std::int32_t kKvbUpdateMaximum = 1048576;

// The check (Timer1): the version task, then version, jumper and edition in that order. The
// first check that fails ends the workflow with its message (a refusal); a controller that
// passes leaves its edition. The check writes no message of its own when it starts.
class TUpdateCheck {
 public:
  TUpdateCheck();
  TUpdateCheck(const TUpdateCheck&) = delete;
  TUpdateCheck& operator=(const TUpdateCheck&) = delete;

  TWorkflow& Flow() { return flow_; }
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
    return flow_.Start(engine, std::move(connection));
  }

  bool VersionRead() const { return versionRead_; }
  const TTrivaneVersion& Version() const { return version_; }
  // KVA or KVB once the controller passed every check; None otherwise.
  TEdition Edition() const { return edition_; }

 private:
  int Checked(TWorkflow& flow);

  TWorkflow flow_;
  TTrivaneVersion version_{};
  bool versionRead_ = false;
  TEdition edition_ = TEdition::None;
};

// The folder under the work folder where KVA configurations are copied before they are cleared.
inline constexpr char kUpdateBackupFolder[] = "Kopie_konfiguracji";

// Where the update keeps its files and how long it waits.
struct TUpdatePlace {
  // The user resource list ("Res.txt") the flash images are assembled with.
  std::filesystem::path ResList;
  // A KVA configuration is copied here before the controller's is cleared.
  std::filesystem::path BackupFolder;
  int RestartWaitMs = kKvaRestartWaitMs;
};

// A KVA update: [configuration read (Timer2), texts read (Timer3),] conversion and clear
// (Timer4), cleared configuration save (Timer5), flash image (Timer6), restart wait (Timer7),
// configuration restore (Timer8), texts restore (Timer9). With `convert` the configuration read
// is decoded, coded as a trial before anything is written, kept as files in the backup folder,
// and after the restart coded again in the current layout and written back; without it the
// controller ends with an empty configuration and empty texts.
class TUpdateKVA {
 public:
  enum Step : int {
    kConfigRead,
    kTextsRead,
    kConvert,
    kClear,
    kFlash,
    kRestart,
    kConfigRestore,
    kTextsRestore,
  };

  // `images` holds the configuration on its way across; `version` is the record of the check.
  TUpdateKVA(TSettingsImages& images, TFlashImages& flash, const TTrivaneVersion& version,
             bool convert, TUpdatePlace place);
  TUpdateKVA(const TUpdateKVA&) = delete;
  TUpdateKVA& operator=(const TUpdateKVA&) = delete;

  TWorkflow& Flow() { return flow_; }
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection);

  // The configuration decoded to text (empty without conversion, or before it).
  const std::u16string& Settings() const { return settings_; }
  // The files written before the clear; Folder is empty until they were.
  const TConfigBackup& Backup() const { return backup_; }

 private:
  int Convert(TWorkflow& flow);
  int Cleared(TWorkflow& flow);
  int Restarted(TWorkflow& flow);

  TSettingsImages& images_;
  TFlashImages& flash_;
  const TTrivaneVersion version_;
  const bool convert_;
  const TUpdatePlace place_;
  TWorkflow flow_;
  std::u16string settings_;
  TConfigBackup backup_;
};

// A KVB update: the firmware assembled and sent (Timer10), restart wait (Timer11), the web
// resource area assembled and sent (Timer12). The configuration is not touched.
class TUpdateKVB {
 public:
  enum Step : int { kFlash, kRestart, kResources };

  TUpdateKVB(TFlashImages& flash, TUpdatePlace place);
  TUpdateKVB(const TUpdateKVB&) = delete;
  TUpdateKVB& operator=(const TUpdateKVB&) = delete;

  TWorkflow& Flow() { return flow_; }
  // Assembles the firmware first: when that fails nothing is queued and the report ends failed.
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection);

 private:
  int Restarted(TWorkflow& flow);

  TFlashImages& flash_;
  const TUpdatePlace place_;
  TWorkflow flow_;
};

}  // namespace trivane
