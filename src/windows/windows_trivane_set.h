#pragma once

#include "windows/tool_window_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace trivane {

// Device settings window ("-b"): reads, shows, codes and writes a controller's configuration.
// The recognise workflow (Button8, Timer7) sets the target edition in ComboBox1.
class TfmWindows_Trivane_Set final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Trivane_Set(const TToolContext& context, QWidget* parent = nullptr);

  QLabel* Label5 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button9 = nullptr;
  QPushButton* Button10 = nullptr;
  QPushButton* Button11 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QTimer* Timer7 = nullptr;

  // Progress maximum of a KVA read at start (configuration and texts images together).
  static constexpr int kInitialProgressMaximum = 40960;

 private slots:
  void Button8Click();
  void Timer7Timer();

 private:
  QPushButton* MakeButton(const char* name, const QString& text, int tag = 1);
};

}  // namespace trivane
