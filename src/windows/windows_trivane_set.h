#pragma once

#include <memory>
#include <string>

#include "images/text_file.h"
#include "windows/tool_window_base.h"
#include "workflow/edition.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_images.h"
#include "workflow/settings_workflows.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTimer;

namespace trivane {

// Device settings window ("-b"): reads a controller's configuration and shows it as text, saves,
// loads and appends text configurations, codes them and writes the images back, imports binary
// backups and switches the web server. Network work runs as timer chains over the task engine:
//   Button1: Timer1 (version) -> Timer2 (configuration) -> Timer3 (variables, decode, check)
//   Button8: Timer7 (version, target edition)
//   Button2: Timer4 (configuration save) -> Timer5 (variables save)
//   Button10/Button11: Timer8/Timer9 (web server on/off)
// File work runs at once in the button handlers.
class TfmWindows_Trivane_Set final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Trivane_Set(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_Trivane_Set() override;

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
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* Timer4 = nullptr;
  QTimer* Timer5 = nullptr;
  QTimer* Timer7 = nullptr;
  QTimer* Timer8 = nullptr;
  QTimer* Timer9 = nullptr;

  // Both editions' images and the remap tables, held for the window's life.
  const std::unique_ptr<TSettingsImages> Images;
  // The text configuration last decoded or loaded.
  std::u16string Settings;
  // The encoding of the last text file read; the next save uses it.
  TTextEncoding PreviewEncoding = TTextEncoding::Ansi1250;

  // Progress maximum of a KVA read at start (configuration and texts images together).
  static constexpr int kInitialProgressMaximum = 40960;

  // The edition chosen in ComboBox1 by the last recognition; None when it shows no item.
  TEdition TargetEdition() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void Button1Click();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Button2Click();
  void Timer4Timer();
  void Timer5Timer();
  void Button8Click();
  void Timer7Timer();
  void Button10Click();
  void Timer8Timer();
  void Button11Click();
  void Timer9Timer();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button9Click();

 private:
  QPushButton* MakeButton(const char* name, const QString& text, int tag = 1);
  void ConnectHandlers();

  // The preview's lines as file text (CR LF after each); empty when it holds no line.
  std::u16string PreviewFileText() const;
  void ShowInPreview(std::u16string_view fileText);
  // Scrolls the preview to a line of its text (1-based) and marks it; 0 marks nothing.
  void MarkPreviewLine(int line);
  void LoadTextFile(TCodeMode mode);
  void ImportBackup(const QString& filter, std::span<std::uint8_t> image);
  void SwitchHttp(bool on, QTimer* timer);

  // The workflow objects of the chains; each is made anew when its button starts it.
  std::unique_ptr<TSettingsRead> read_;
  std::unique_ptr<TSettingsWrite> write_;
  std::unique_ptr<THttpSwitch> http_;
  bool shown_ = false;
};

}  // namespace trivane
