// The settings window's workflows that read from the controller: the configuration read with
// its decode and check (Button1, Timer1-Timer3) and the recognise step (Button8, Timer7). Both
// are defined in the workflow library; the window shows what they report.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "windows/qt_text.h"
#include "windows/windows_trivane_set.h"

namespace trivane {

void TfmWindows_Trivane_Set::Button1Click() {
  read_ = std::make_unique<TSettingsRead>(
      *Images, TSettingsRead::TOptions{.NoEmpty = CheckBox1->isChecked()});
  StartWorkflow(
      read_->Flow(),
      [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
        return read_->Start(engine, std::move(connection));
      },
      {Timer1, Timer2, Timer3},
      [this](const TWorkflowReport&) {
        if (read_->VersionRead()) TrivaneVersion = read_->Version();
        if (!read_->Decoded()) return;
        Settings = read_->Settings();
        ShowInPreview(Settings);
        if (read_->CheckFailed()) MarkPreviewLine(read_->FailedLine());
      });
}

void TfmWindows_Trivane_Set::Timer1Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::Timer2Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::Timer3Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::Button8Click() {
  StartRecognition(Timer7, ComboBox1, [this] {
    // Loading, appending and writing need a target edition: from now on they have one.
    for (QPushButton* b : {Button4, Button5, Button2}) SetTag(b, 1);
  });
}

void TfmWindows_Trivane_Set::Timer7Timer() {
  PollWorkflow();
}

}  // namespace trivane
