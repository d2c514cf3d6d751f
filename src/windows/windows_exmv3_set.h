#pragma once

#include <cstdint>
#include <memory>

#include "link/comm_task.h"
#include "windows/tool_context.h"
#include "windows/tool_frame.h"
#include "workflow/exm16_program.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace trivane {

class TDialogs;

// Expansion module window ("-x"): programs an Exm16 module through its controller. Unlike the
// other tool windows it has no status line, reports through message dialogs and disables
// nothing while its task runs; pressing "Programuj" again queues a new task and Timer1 then
// follows only that one.
//
// Designer names of the controls:
//   ComboBox1..3   mode of analog inputs 1..3
//   Edit1, Edit2   input 1 "Numer 1 ROM DS18B20", "Numer 2 ROM DS18B20"
//   Edit3, Edit4   the same for input 2;  Edit5, Edit6  for input 3
//   ComboBox4..7   "Port 3 modułu" .. "Port 6 modułu"
//   ComboBox8..15  "Wyjście 1" .. "Wyjście 8"
//   ComboBox16     "Tryb pracy portu";  Edit7 "Prędkość bodów";  ComboBox17 "Bity danych";
//   ComboBox18     "Parzystość";  ComboBox19 "Bity stopu"
//   ComboBox20     "Zaprogramuj jako moduł numer:";  Label1, Label2 the version and serial labels
//   Edit8..10      address, port, password;  ComboBox21 "Modul";  Button1 "Programuj"
//   Timer1         polls the programming task every 100 ms
class TfmWindows_Exmv3_Set final : public TToolFrame {
  Q_OBJECT

 public:
  explicit TfmWindows_Exmv3_Set(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_Exmv3_Set() override;

  std::unique_ptr<TCommTask> CommTask;
  std::int32_t Id = 0;
  // Rebuilt from the controls on every press of "Programuj".
  TExm16 Exm16{};

  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QComboBox* ComboBox4 = nullptr;
  QComboBox* ComboBox5 = nullptr;
  QComboBox* ComboBox6 = nullptr;
  QComboBox* ComboBox7 = nullptr;
  QComboBox* ComboBox8 = nullptr;
  QComboBox* ComboBox9 = nullptr;
  QComboBox* ComboBox10 = nullptr;
  QComboBox* ComboBox11 = nullptr;
  QComboBox* ComboBox12 = nullptr;
  QComboBox* ComboBox13 = nullptr;
  QComboBox* ComboBox14 = nullptr;
  QComboBox* ComboBox15 = nullptr;
  QComboBox* ComboBox16 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QComboBox* ComboBox17 = nullptr;
  QComboBox* ComboBox18 = nullptr;
  QComboBox* ComboBox19 = nullptr;
  QComboBox* ComboBox20 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QLineEdit* Edit10 = nullptr;
  QComboBox* ComboBox21 = nullptr;
  QPushButton* Button1 = nullptr;
  QTimer* Timer1 = nullptr;

  void Button1Click();
  void Timer1Timer();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The controls' current choices, read afresh for every press.
  TExm16Choices Choices() const;
  TConnection ReadConnectionFields();
  void Show(const TExm16Reaction& reaction);
  void StopTimerAndEngine();

  TDialogs* dialogs_;
  TCommTask::TransportFactory transport_;
  // Made afresh whenever the engine goes, so that nothing is left polling a destroyed engine.
  std::unique_ptr<TExm16Programming> programming_ = std::make_unique<TExm16Programming>();
};

}  // namespace trivane
