#pragma once

#include <memory>
#include <optional>
#include <string>

#include "windows/tool_window_base.h"
#include "workflow/settings_images.h"
#include "workflow/update_workflows.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace trivane {

class TFlashImages;

// Firmware update window ("-u"): checks a controller, then brings it to the carried firmware.
//   Button1: Timer1 (version and the checks)
//   Button2 with tag 1 (KVA): [Timer2 (configuration read) -> Timer3 (texts read) ->] Timer4
//     (conversion, backup, clear) -> Timer5 (cleared configuration) -> Timer6 (flash image) ->
//     Timer7 (restart wait) -> Timer8 (configuration restore) -> Timer9 (texts restore)
//   Button2 with tag 2 (KVB): Timer10 (firmware) -> Timer11 (restart wait) -> Timer12 (resources)
// The workflows are defined in the workflow library; the window shows what they report.
class TfmWindows_Update final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Update(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_Update() override;

  QLabel* Label5 = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button2 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* Timer4 = nullptr;
  QTimer* Timer5 = nullptr;
  QTimer* Timer6 = nullptr;
  QTimer* Timer7 = nullptr;
  QTimer* Timer8 = nullptr;
  QTimer* Timer9 = nullptr;
  QTimer* Timer10 = nullptr;
  QTimer* Timer11 = nullptr;
  QTimer* Timer12 = nullptr;

  // The configuration on its way across a KVA update (images and remap tables).
  const std::unique_ptr<TSettingsImages> Images;
  // The configuration of the last KVA update decoded to text.
  std::u16string Settings;

  // The waits while the controller restarts; a test may shorten them.
  int KvaRestartWaitMs = kKvaRestartWaitMs;
  int KvbRestartWaitMs = kKvbRestartWaitMs;

  // A KVA update's bytes: configuration, texts, cleared configuration, flash image, restores.
  static constexpr int kInitialProgressMaximum = kKvaUpdateMaximum;

 private slots:
  void Button1Click();
  void Button2Click();

 private:
  void ConnectHandlers();
  void CheckDone(const TWorkflowReport& report);
  // The address, port or password changed: the controller checked may not be the one named.
  void ConnectionEdited();
  TUpdatePlace Place(int restartWaitMs) const;

  TFlashImages& flash_;
  const std::filesystem::path workDir_;
  std::unique_ptr<TUpdateCheck> check_;
  std::unique_ptr<TUpdateKVA> kva_;
  std::unique_ptr<TUpdateKVB> kvb_;
  // The conversion box as it was before a KVB check cleared and disabled it; forgotten once the
  // operator sets the box by hand.
  std::optional<bool> convertBeforeKvb_;
  // Edits of the connection fields so far, and their count when the running check started.
  unsigned fieldEdits_ = 0;
  unsigned checkedFields_ = 0;
};

}  // namespace trivane
