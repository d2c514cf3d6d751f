// The settings window's workflows that read from the controller: the configuration read with
// its decode and check (Button1, Timer1-Timer3) and the recognise step (Button8, Timer7).

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "windows/qt_text.h"
#include "windows/recognise.h"
#include "windows/settings_messages.h"
#include "windows/settings_transfer.h"
#include "windows/windows_trivane_set.h"

namespace trivane {
namespace {

std::int32_t QueueVersion(TCommTask& engine, const TConnection& c) {
  return engine.AddTaskVersion(c.Host, c.Port, c.Pass, c.Keep);
}

}  // namespace

void TfmWindows_Trivane_Set::Button1Click() {
  StartStep(Timer1, kMsgReadingVersion, QueueVersion);
}

void TfmWindows_Trivane_Set::Timer1Timer() {
  if (!PollStep(Timer1, TStepSpec{TStepKind::Read}, ResultBytes(TrivaneVersion))) return;
  ShowInfo(kMsgVersionOk);
  ShowInfo(FirmwareVersion(TrivaneVersion));
  // The read goes by what the controller says it is, not by the target edition.
  chainEdition_ = EditionOf(TrivaneVersion);
  const TEditionTransfer* transfer = TransferOf(chainEdition_);
  if (transfer == nullptr) {
    FinishWorkflow(kMsgUnknownEdition);
    return;
  }
  ProgressBar1->setValue(0);
  ProgressBar1->setMaximum(transfer->Maximum);
  const TEdition edition = chainEdition_;
  NextStep(Timer2, kMsgReadingConfig, [edition](TCommTask& engine, const TConnection& c) {
    return QueueConfigRead(engine, c, edition);
  });
}

void TfmWindows_Trivane_Set::Timer2Timer() {
  const TEditionTransfer& transfer = *TransferOf(chainEdition_);
  if (!PollStep(Timer2, transfer.ConfigStep(TStepKind::Read),
                ConfigImageOf(*Images, chainEdition_))) {
    return;
  }
  ShowInfo(kMsgConfigRead);
  ProgressBar1->setValue(transfer.AfterConfig);
  const TEdition edition = chainEdition_;
  NextStep(Timer3, transfer.VarsReading, [edition](TCommTask& engine, const TConnection& c) {
    return QueueVarsRead(engine, c, edition);
  });
}

void TfmWindows_Trivane_Set::Timer3Timer() {
  const TEditionTransfer& transfer = *TransferOf(chainEdition_);
  if (!PollStep(Timer3, transfer.VarsStep(TStepKind::Read), VarsImageOf(*Images, chainEdition_))) {
    return;
  }
  ShowInfo(transfer.VarsRead);
  ProgressBar1->setValue(transfer.Maximum);
  Settings = DecodeSettings(*Images, chainEdition_, FirmwareVersion(TrivaneVersion),
                            BoardLetter(TrivaneVersion), CheckBox1->isChecked());
  ShowInPreview(Settings);
  FinishWorkflow(CheckDecodedSettings(*Images, chainEdition_, Settings));
}

void TfmWindows_Trivane_Set::Button8Click() {
  StartStep(Timer7, kMsgReadingVersion, QueueVersion);
}

void TfmWindows_Trivane_Set::Timer7Timer() {
  if (!PollStep(Timer7, TStepSpec{TStepKind::Read}, ResultBytes(TrivaneVersion))) return;
  const TRecognition recognition = Recognise(TrivaneVersion);
  for (const std::u16string& message : recognition.Messages) ShowInfo(message);
  if (recognition.Edition == TEdition::None) {
    ComboBox1->setCurrentIndex(-1);
  } else {
    ComboBox1->setCurrentIndex(ComboBox1->findText(ToQString(EditionName(recognition.Edition))));
    // Loading, appending and writing need a target edition: from now on they have one.
    for (QPushButton* b : {Button4, Button5, Button2}) SetTag(b, 1);
  }
  Controls_Enable();
}

}  // namespace trivane
