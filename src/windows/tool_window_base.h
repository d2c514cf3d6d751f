#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "link/comm_task.h"
#include "link/version_record.h"
#include "windows/connection.h"
#include "windows/connection_group.h"
#include "windows/poll_step.h"
#include "windows/tool_context.h"
#include "windows/tool_frame.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace trivane {

// What the settings, update and resources windows share in talking to a controller: the
// connection fields, the status line and progress bar, the enabling of controls, and the
// 100 ms polling step of a workflow. A window adds its controls, one timer per workflow step
// and the handlers; each timer handler calls PollStep and, when it answers true, goes on with
// the step's continuation (NextStep for the following step, or FinishWorkflow).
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

  using TQueue = std::function<std::int32_t(TCommTask& engine, const TConnection& connection)>;
  // Starts a workflow from a button: queue, in-progress message, progress 0 (and the new
  // maximum when given), timer on, controls off.
  void StartStep(QTimer* timer, std::u16string_view message, const TQueue& queue,
                 int progressMaximum = kKeepMaximum);
  // Queues the following step of a running workflow; the controls stay disabled.
  void NextStep(QTimer* timer, std::u16string_view message, const TQueue& queue);
  // One tick of a step's timer. True once the task finished well: the timer is already off and
  // the caller goes on. A failure stops the timer, shows the failure message and re-enables the
  // controls; waiting and progress just return false.
  bool PollStep(QTimer* timer, const TStepSpec& step, std::span<std::uint8_t> result = {});
  // Ends a workflow: progress at its final value (when given), final message, controls on.
  void FinishWorkflow(std::u16string_view message, int progress = kKeepProgress);

  // Writes the status line and paints it at once, so that every message of a handler is seen.
  void ShowInfo(std::u16string_view message);

  TDialogs& Dialogs() const { return *dialogs_; }

  void closeEvent(QCloseEvent* event) override;

  static constexpr int kStepIntervalMs = 100;
  static constexpr int kKeepMaximum = -1;
  static constexpr int kKeepProgress = -1;

 private:
  // Stops every timer and destroys CommTask, which ends the engine's workers; a task still
  // running is abandoned.
  void StopTimersAndEngine();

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
