#pragma once

#include <QString>
#include <memory>
#include <string>
#include <thread>

#include "link/comm_task.h"
#include "windows/tool_frame.h"
#include "workflow/factory_run.h"

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace trivane {

struct TToolContext;
class TDialogs;
class TFlashImages;
class TSTM32BootLoader;
class TWorkflow;

// Factory programming window ("-f"): gives a blank board its serial number and MAC address from
// the production database, programs it through the serial bootloader, completes an F101 board
// over the network and records the unit. The run's logic is TFactoryRun; this class shows it.
//
// Designer names: Edit1-Edit3 connection (fixed for the bench, so disabled), ComboBox1
// programmer port, Edit4 database server, Edit5 database password, Button1 prepare, Edit6 serial
// number, Edit7 MAC address, ComboBox2 language, ComboBox3 realization, ComboBox4 subtype,
// Button2 program, Button3 refresh, GroupBox status group (its caption is the status line; the
// shared SInfo label is kept inside it, hidden, with the same text),
// ProgressBar1, Memo1 bootloader log, Timer1 network-phase poll.
//
// The bootloader run blocks for minutes, so it goes on a worker thread; its texts and progress
// come back to this thread as queued calls, in order, and every button stays disabled until it
// has ended (a second press would start a second run on the same port). Closing the window
// breaks the run off: the client stops at its next block, retry or wait slice.
class TfmWindows_FabProg final : public TToolFrame {
  Q_OBJECT

 public:
  explicit TfmWindows_FabProg(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_FabProg() override;

  // Handlers, public so that tests drive them as the operator does.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void ComboBoxChange();
  void Timer1Timer();
  // True while the bootloader thread or the network phase runs.
  bool Busy() const { return busy_; }

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QComboBox* ComboBox4 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QGroupBox* GroupBox = nullptr;
  QLabel* SInfo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Stops the bootloader run and the network phase; true when one of them was running.
  bool BreakOff();
  void Status(const QString& text);
  void STM32Info(std::uint8_t progress, const std::string& info);
  void BootloaderEnded(bool ok);
  void STM32SuccessAndRegister();
  void SetButtons(bool enabled);
  void EnableLists();
  TFactoryChoice Choice() const;
  TDbSettings DbSettings() const;
  void JoinWorker();

  TDialogs& dialogs_;
  TFlashImages& images_;
  TCommTask::TransportFactory transport_;
  TFactoryRun run_;
  // The lists as they were when programming began: what the unit was given is what is recorded.
  TFactoryChoice choice_;
  std::unique_ptr<TSTM32BootLoader> STM32BootLoader;
  std::unique_ptr<TCommTask> CommTask;
  std::unique_ptr<TWorkflow> flow_;
  std::thread worker_;
  bool busy_ = false;
};

}  // namespace trivane
