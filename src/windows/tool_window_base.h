#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "link/comm_task.h"
#include "link/version_record.h"
#include "windows/connection_group.h"
#include "windows/tool_context.h"
#include "windows/tool_frame.h"
#include "workflow/connection.h"
#include "workflow/settings_workflows.h"
#include "workflow/workflow.h"

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace trivane {

// What the settings, update and resources windows share in talking to a controller: the
// connection fields, the status line and progress bar, the enabling of controls, and the
// 100 ms polling of a workflow's steps. A window adds its controls and one timer per workflow
// step, starts a workflow (defined in the workflow library) from a button, and lets each step's
// timer poll it; the window only shows what the workflow reports.
class TToolWindowBase : public TToolFrame {
  Q_OBJECT

 public:
  ~TToolWindowBase() override;

  // Disables every registered control; called when a workflow starts.
  void Controls_Disable();
  // Re-enables them by their rule; called when a workflow ends, successfully or not.
  void Controls_Enable();

  // A button's tag, kept as the dynamic property "Tag" (0 when never set).
  static int Tag(const QWidget* widget);
  static void SetTag(QWidget* widget, int tag);

  // The window's own task engine, created by the first handler that queues a task.
  std::unique_ptr<TCommTask> CommTask;
  // The task the window waits for; a window never polls two tasks at once.
  std::int32_t Id = 0;
  // Identification record of the last finished version task.
  TTrivaneVersion TrivaneVersion{};

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* SInfo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

 protected:
  TToolWindowBase(const QString& caption, const TToolContext& context, int progressMaximum,
                  QWidget* parent);

  // How Controls_Enable treats a control: always enabled again, enabled only when its tag is 1
  // (the tag is an availability flag), or left disabled until the window itself enables it.
  enum class TEnableRule { Always, ByTag, Never };
  // Registers a control for Controls_Disable/Controls_Enable. The connection edits are
  // registered by the base.
  void AddControl(QWidget* control, TEnableRule rule = TEnableRule::Always);

  // A step timer: 100 ms unless said otherwise, stopped. Timers made here are the ones the
  // window stops when it closes.
  QTimer* MakeTimer(const char* name, int intervalMs = kStepIntervalMs);

  QGroupBox* ConnectionGroup() const { return connection_.Group; }
  // The connection group's layout, for the rows a window adds below the fields.
  QVBoxLayout* ConnectionRows() const { return connection_.Rows; }
  QGroupBox* StatusGroup() const { return status_.Group; }

  // Reads the connection fields (again for every task) after creating CommTask if needed.
  TConnection ReadConnectionFields();

  // Runs a workflow: `start` queues its first step (the connection fields are read again for
  // every task), step i then runs on timers[i], and each report is shown as it comes: messages
  // in the status line, the progress bar, the step's timer. The controls stay disabled while it
  // runs. `onEnd` sees the final report before the controls are enabled again. Every timer of
  // the window stops first: a workflow that was still running is abandoned.
  using TStarter =
      std::function<TWorkflowReport(TCommTask& engine, TWorkflow::TConnectionSource connection)>;
  using TOnEnd = std::function<void(const TWorkflowReport& report)>;
  // A workflow that must leave the controls as they are (a check the operator may repeat while
  // it runs) says so with TControls::Untouched.
  enum class TControls { DisabledWhileRunning, Untouched };
  void StartWorkflow(TWorkflow& flow, const TStarter& start, std::vector<QTimer*> timers,
                     TOnEnd onEnd = {}, TControls controls = TControls::DisabledWhileRunning);
  // The handler of every step timer: one poll of the running workflow.
  void PollWorkflow();

  // The recognise step of the windows that have one (the version task on `timer`): the edition
  // the controller reports selects its item in `target`, none for an unknown one, and then
  // `recognised` runs, when there is an edition.
  void StartRecognition(QTimer* timer, QComboBox* target, std::function<void()> recognised);

  // Writes the status line and paints it at once, so that every message of a handler is seen.
  void ShowInfo(std::u16string_view message);

  TDialogs& Dialogs() const { return *dialogs_; }

  void closeEvent(QCloseEvent* event) override;

  static constexpr int kStepIntervalMs = TWorkflow::kPollIntervalMs;

 private:
  // Stops every timer and destroys CommTask, which ends the engine's workers; a task still
  // running is abandoned.
  void StopTimersAndEngine();
  void ShowReport(const TWorkflowReport& report);

  // The running workflow, the timers of its steps and what follows its end.
  TWorkflow* flow_ = nullptr;
  std::vector<QTimer*> flowTimers_;
  TOnEnd onEnd_;
  std::unique_ptr<TRecogniseFlow> recognise_;
  TControls flowControls_ = TControls::DisabledWhileRunning;

  struct TControl {
    QWidget* Widget;
    TEnableRule Rule;
  };

  TDialogs* dialogs_;
  TCommTask::TransportFactory transport_;
  TConnectionGroup connection_;
  TStatusGroup status_;
  std::vector<TControl> controls_;
  std::vector<QTimer*> timers_;
};

// The bytes of a record that a task copies its result into.
template <class Record>
std::span<std::uint8_t> ResultBytes(Record& record) {
  return {reinterpret_cast<std::uint8_t*>(&record), sizeof record};
}

}  // namespace trivane
