#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/comm_task.h"
#include "workflow/connection.h"
#include "workflow/poll_step.h"

namespace trivane {

// What a face (a window's timers, or a command-line loop) shows after one call into a workflow:
// the status-line messages in the order they were written (each replaces the one before), the
// progress bar's new maximum and value, and where the workflow now stands.
struct TWorkflowReport {
  enum class State {
    Running,    // a step waits for its task: poll again after the step's interval
    Succeeded,  // ended well; the last message is the final one
    Failed,     // ended on a failure; the last message says why
  };
  State What = State::Running;
  // The step now polled (the window's timer that runs it); -1 once the workflow has ended.
  int Step = -1;
  // True when this call moved on to another step: the face stops the old step's timer and
  // starts the new one's.
  bool StepChanged = false;
  std::vector<std::u16string> Messages;
  std::optional<std::int32_t> Maximum;
  std::optional<std::int32_t> Progress;
  // The final status of the task that failed; STATRESOK when no task failed (a local failure,
  // or success).
  TStatus FailedStatus = STATRESOK;
  // What kind of failure of the workflow's own ended it, when no task failed.
  enum class Local {
    Coding,   // a text that does not code
    Refused,  // the controller is not one the workflow may act on (version, jumper, edition)
    Other,    // local work: files, the flash image assembly
  };
  Local LocalFailure = Local::Coding;
  // The engine does not know the polled task (statFree): a window keeps waiting, as its operator
  // can close it; a loop without an operator must not.
  bool TaskUnknown = false;

  bool Ended() const { return What != State::Running; }
};

// One multi-step workflow: its steps, their messages, progress units and continuations, defined
// once and driven by either face. A step queues one task and is polled until the task's final
// status; a step without a task is a wait that ends at its first poll (a window gives its timer
// the wait as interval, a loop sleeps it). On success the step's continuation may write messages,
// move the bar, and names the next step or ends the workflow. A failed task ends the workflow
// with the step's failure message; nothing already received is undone.
class TWorkflow {
 public:
  static constexpr int kEnd = -1;
  // Polling interval of a step that waits for a task.
  static constexpr int kPollIntervalMs = 100;

  using TQueue = std::function<std::int32_t(TCommTask& engine, const TConnection& connection)>;
  // Reads the connection fields afresh for every task queued.
  using TConnectionSource = std::function<TConnection()>;
  // Destroys the face's task engine and gives a new one (see RenewEngine).
  using TEngineRenewal = std::function<TCommTask&()>;

  struct TStep {
    // Written when the step starts (its task is queued); may be empty.
    std::u16string Message = {};
    // Queues the step's task; empty for a wait.
    TQueue Queue = {};
    // A task queued as the step starts and never polled: a wait may begin with a command that
    // the controller does not answer (it restarts).
    TQueue Fire = {};
    TStepSpec Report = {};
    // Where a finished task's result is copied (empty: the task returns no block).
    std::span<std::uint8_t> Result = {};
    // After the task ended well (or the wait passed): returns the next step or kEnd. It may call
    // Say, SetProgress, SetMaximum and Fail.
    std::function<int(TWorkflow& flow)> OnDone = {};
    // Interval between polls: kPollIntervalMs for a task, the wait itself for a wait.
    int IntervalMs = kPollIntervalMs;
  };

  TWorkflow() = default;
  TWorkflow(const TWorkflow&) = delete;
  TWorkflow& operator=(const TWorkflow&) = delete;

  // Adds a step and gives its index; the first step added is where Start begins.
  int AddStep(TStep step);
  const TStep& StepAt(int index) const { return steps_.at(static_cast<std::size_t>(index)); }
  // For steps whose progress units and result record an earlier step decides (an edition's
  // images): set before the step starts.
  void SetStepTarget(int index, TStepSpec report, std::span<std::uint8_t> result);
  int StepCount() const { return static_cast<int>(steps_.size()); }

  // Written before the first step's own message, e.g. a maximum the whole workflow keeps.
  void SetStartMaximum(std::int32_t maximum) { startMaximum_ = maximum; }

  // Starts at `first` (the first step added unless told): queues its task, writes its message
  // and sets the bar to 0.
  TWorkflowReport Start(TCommTask& engine, TConnectionSource connection, int first = 0);
  // One poll of the running step (a timer tick).
  TWorkflowReport Poll();

  int CurrentStep() const { return current_; }
  bool Running() const { return current_ != kEnd; }
  // Stops following the running step's task, which is left to the engine and never reported;
  // the workflow has ended without a result.
  void Abandon() {
    current_ = kEnd;
    failed_ = false;
  }

  // For continuations.
  void Say(std::u16string_view message);
  void SetProgress(std::int32_t value);
  void SetMaximum(std::int32_t value);
  // Ends the workflow on a failure of its own; the continuation then returns kEnd. `status` tells
  // a shell what kind of failure it was (STATRESOK: a local one, such as a text that does not
  // code; statResUnkn: an answer not understood).
  void Fail(std::u16string_view message, TStatus status = STATRESOK);
  // The same for a failure of the workflow's own of another kind than a coding.
  void FailLocal(std::u16string_view message, TWorkflowReport::Local kind);

  // Set by the face before a continuation may need it. A controller that restarted has closed
  // every connection, so a continuation asks for a fresh engine (no old connection is reused)
  // before it queues the next task. Without a renewal the engine is kept.
  void SetEngineRenewal(TEngineRenewal renewal) { renewal_ = std::move(renewal); }
  void RenewEngine();

  // From now on every failure message of this run ends with a blank and `note`, e.g. where a
  // copy of what the controller lost was kept. Start clears it.
  void SetFailureNote(std::u16string note) { failureNote_ = std::move(note); }

 private:
  void Enter(int index);
  std::u16string WithNote(std::u16string_view message) const;

  std::vector<TStep> steps_;
  std::optional<std::int32_t> startMaximum_;
  TCommTask* engine_ = nullptr;
  TConnectionSource connection_;
  TEngineRenewal renewal_;
  std::u16string failureNote_;
  int current_ = kEnd;
  std::int32_t id_ = 0;
  bool failed_ = false;
  TWorkflowReport* report_ = nullptr;
};

}  // namespace trivane
