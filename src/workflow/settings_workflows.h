#pragma once

#include <cstdint>
#include <string>

#include "link/version_record.h"
#include "workflow/edition.h"
#include "workflow/recognise.h"
#include "workflow/settings_images.h"
#include "workflow/workflow.h"

namespace trivane {

// The workflows of the settings window, which trivane-cli runs as they are. Each object holds
// its workflow and what the workflow leaves behind; it lives in one place while it runs (the
// steps refer to it), so it is made on the heap and never moved.

// Reading the configuration: version, configuration image, texts or variables image; then the
// images are decoded into text and, when asked, checked by coding the text straight back.
// Steps: kVersion (Timer1), kConfig (Timer2), kVars (Timer3).
class TSettingsRead {
 public:
  enum Step : int { kVersion, kConfig, kVars };

  struct TOptions {
    bool NoEmpty = true;  // leave unconfigured resources out of the text
    bool Decode = true;   // decode the images read into Settings
    bool Check = true;    // code Settings back into the images (the window's check)
  };

  TSettingsRead(TSettingsImages& images, TOptions options);
  TSettingsRead(const TSettingsRead&) = delete;
  TSettingsRead& operator=(const TSettingsRead&) = delete;

  TWorkflow& Flow() { return flow_; }

  // Starts with the version, which tells the edition; the read goes by what the controller
  // says it is.
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection);
  // Starts at the configuration image of an edition already known (no version step).
  TWorkflowReport StartKnown(TCommTask& engine, TWorkflow::TConnectionSource connection,
                             TEdition edition);

  // The identification record, once the version step ended well.
  bool VersionRead() const { return versionRead_; }
  const TTrivaneVersion& Version() const { return version_; }
  TEdition Edition() const { return edition_; }
  // True once both images were read and decoded; Settings then holds the text.
  bool Decoded() const { return decoded_; }
  const std::u16string& Settings() const { return settings_; }
  // After a check that failed: the coder's message is the final one and this is the line of
  // Settings (1-based) that failed, 0 when no line is to blame.
  bool CheckFailed() const { return checkFailed_; }
  std::int32_t FailedLine() const { return failedLine_; }

 private:
  // The image steps read the edition's images with its progress units.
  void TargetEdition(TEdition edition);
  int VersionDone(TWorkflow& flow);
  int ConfigDone(TWorkflow& flow);
  int VarsDone(TWorkflow& flow);

  TSettingsImages& images_;
  TOptions options_;
  TWorkflow flow_;
  TTrivaneVersion version_{};
  TEdition edition_ = TEdition::None;
  bool versionRead_ = false;
  bool decoded_ = false;
  bool checkFailed_ = false;
  std::int32_t failedLine_ = 0;
  std::u16string settings_;
};

// Writing the images the caller holds: configuration image, then texts or variables image, of
// the target edition. Steps: kConfig (Timer4), kVars (Timer5).
class TSettingsWrite {
 public:
  enum Step : int { kConfig, kVars };

  // Images are copied by the engine as each step is queued.
  TSettingsWrite(const TSettingsImages& images, TEdition edition);
  TSettingsWrite(const TSettingsWrite&) = delete;
  TSettingsWrite& operator=(const TSettingsWrite&) = delete;

  TWorkflow& Flow() { return flow_; }
  // With no target edition nothing is queued: the report ends failed with
  // "Błąd: nie rozpoznano typu Trivane-a.".
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection);

 private:
  const TSettingsImages& images_;
  TEdition edition_;
  TWorkflow flow_;
};

// Recognising the controller: the version task, its record and what it tells (Timer7).
class TRecogniseFlow {
 public:
  TRecogniseFlow();
  TRecogniseFlow(const TRecogniseFlow&) = delete;
  TRecogniseFlow& operator=(const TRecogniseFlow&) = delete;

  TWorkflow& Flow() { return flow_; }
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
    return flow_.Start(engine, std::move(connection));
  }

  const TTrivaneVersion& Version() const { return version_; }
  TEdition Edition() const { return edition_; }

 private:
  TWorkflow flow_;
  TTrivaneVersion version_{};
  TEdition edition_ = TEdition::None;
};

// Switching the controller's web server on or off (Timer8, Timer9).
class THttpSwitch {
 public:
  explicit THttpSwitch(bool on);
  THttpSwitch(const THttpSwitch&) = delete;
  THttpSwitch& operator=(const THttpSwitch&) = delete;

  TWorkflow& Flow() { return flow_; }
  TWorkflowReport Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
    return flow_.Start(engine, std::move(connection));
  }

 private:
  TWorkflow flow_;
};

}  // namespace trivane
