#pragma once

#include "windows/tool_frame.h"

class QLabel;

namespace trivane {

// Analyzer window ("-a"): a placeholder that announces the tool and handles no events.
class TfmWindows_Analizer final : public TToolFrame {
  Q_OBJECT

 public:
  explicit TfmWindows_Analizer(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;

  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
};

}  // namespace trivane
