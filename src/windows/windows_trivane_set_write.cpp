// The settings window's workflows that change the controller: writing the images (Button2,
// Timer4-Timer5) and switching the web server (Button10/Timer8, Button11/Timer9).

#include <QProgressBar>
#include <QTimer>

#include "windows/settings_messages.h"
#include "windows/settings_transfer.h"
#include "windows/windows_trivane_set.h"

namespace trivane {

void TfmWindows_Trivane_Set::Button2Click() {
  const TEdition edition = TargetEdition();
  const TEditionTransfer* transfer = TransferOf(edition);
  if (transfer == nullptr) {
    ShowInfo(kMsgNoTargetEdition);
    return;
  }
  chainEdition_ = edition;
  // Whatever the window holds now goes out: the engine copies the image as it is queued.
  StartStep(
      Timer4, kMsgWritingConfig,
      [this, edition](TCommTask& engine, const TConnection& c) {
        return QueueConfigSave(engine, c, edition, *Images);
      },
      transfer->Maximum);
}

void TfmWindows_Trivane_Set::Timer4Timer() {
  const TEditionTransfer& transfer = *TransferOf(chainEdition_);
  if (!PollStep(Timer4, transfer.ConfigStep(TStepKind::Write))) return;
  ProgressBar1->setValue(transfer.AfterConfig);
  ShowInfo(kMsgConfigWritten);
  const TEdition edition = chainEdition_;
  NextStep(Timer5, transfer.VarsWriting, [this, edition](TCommTask& engine, const TConnection& c) {
    return QueueVarsSave(engine, c, edition, *Images);
  });
}

void TfmWindows_Trivane_Set::Timer5Timer() {
  const TEditionTransfer& transfer = *TransferOf(chainEdition_);
  if (!PollStep(Timer5, transfer.VarsStep(TStepKind::Write))) return;
  FinishWorkflow(transfer.VarsWritten, transfer.Maximum);
}

void TfmWindows_Trivane_Set::Button10Click() {
  StartStep(Timer8, kMsgHttpSwitchingOn, [](TCommTask& engine, const TConnection& c) {
    return engine.AddTaskHttpOn(c.Host, c.Port, c.Pass, c.Keep);
  });
}

void TfmWindows_Trivane_Set::Timer8Timer() {
  if (!PollStep(Timer8, TStepSpec{TStepKind::Read})) return;
  FinishWorkflow(kMsgHttpOn);
}

void TfmWindows_Trivane_Set::Button11Click() {
  StartStep(Timer9, kMsgHttpSwitchingOff, [](TCommTask& engine, const TConnection& c) {
    return engine.AddTaskHttpOff(c.Host, c.Port, c.Pass, c.Keep);
  });
}

void TfmWindows_Trivane_Set::Timer9Timer() {
  if (!PollStep(Timer9, TStepSpec{TStepKind::Read})) return;
  FinishWorkflow(kMsgHttpOff);
}

}  // namespace trivane
