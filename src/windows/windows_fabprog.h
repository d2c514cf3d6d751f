#pragma once

#include "windows/tool_frame.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace trivane {

struct TToolContext;

// Factory programming window ("-f"). Its database, bootloader and network workflow come with a
// later change; the frame holds the connection fields (fixed for the bench, so disabled) and
// the status group.
class TfmWindows_FabProg final : public TToolFrame {
  Q_OBJECT

 public:
  explicit TfmWindows_FabProg(const TToolContext& context, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* SInfo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace trivane
