#pragma once

#include "windows/tool_window_base.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace trivane {

// Firmware update window ("-u"). The check and update workflows come with a later change; the
// window already holds its controls and the shared conventions.
class TfmWindows_Update final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Update(const TToolContext& context, QWidget* parent = nullptr);

  QLabel* Label5 = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button2 = nullptr;

  // A KVA update's bytes: configuration, texts, cleared configuration, flash image, restores.
  static constexpr int kInitialProgressMaximum = 614400;
};

}  // namespace trivane
