/*
 * Drives a list of steps one call at a time. Start enters the first step; each Poll then waits on
 * the step's task, reports its progress, ends the workflow on its failure, or runs the
 * continuation that names the next step. report_ points at the call's local report only while
 * Start or a continuation runs, so Say, SetProgress and SetMaximum do nothing outside those calls.
 * failed_, set by Fail or by a failed task, overrides whatever step a continuation returns.
 */
#include "workflow/workflow.h"

#include <utility>

namespace trivane {

int TWorkflow::AddStep(TStep step) {
  steps_.push_back(std::move(step));
  return StepCount() - 1;
}

void TWorkflow::SetStepTarget(int index, TStepSpec report, std::span<std::uint8_t> result) {
  // at() throws std::out_of_range for an index that no step has.
  TStep& step = steps_.at(static_cast<std::size_t>(index));
  step.Report = report;
  step.Result = result;
}

void TWorkflow::Say(std::u16string_view message) {
  if (report_ != nullptr) report_->Messages.emplace_back(message);
}

void TWorkflow::SetProgress(std::int32_t value) {
  if (report_ != nullptr) report_->Progress = value;
}

void TWorkflow::SetMaximum(std::int32_t value) {
  if (report_ != nullptr) report_->Maximum = value;
}

std::u16string TWorkflow::WithNote(std::u16string_view message) const {
  std::u16string text(message);
  // An empty note adds nothing, not even the blank.
  if (!failureNote_.empty()) text.append(u" ").append(failureNote_);
  return text;
}

void TWorkflow::Fail(std::u16string_view message, TStatus status) {
  Say(WithNote(message));
  failed_ = true;
  if (report_ != nullptr) report_->FailedStatus = status;
}

void TWorkflow::FailLocal(std::u16string_view message, TWorkflowReport::Local kind) {
  Fail(message);
  if (report_ != nullptr) report_->LocalFailure = kind;
}

void TWorkflow::RenewEngine() {
  if (renewal_) engine_ = &renewal_();
}

void TWorkflow::Enter(int index) {
  current_ = index;
  const TStep& step = StepAt(index);
  // Fire runs before Queue, and a step without Queue keeps id 0; the step's message is written
  // after both.
  if (step.Fire) step.Fire(*engine_, connection_());
  id_ = step.Queue ? step.Queue(*engine_, connection_()) : 0;
  if (!step.Message.empty()) Say(step.Message);
}

TWorkflowReport TWorkflow::Start(TCommTask& engine, TConnectionSource connection, int first) {
  TWorkflowReport report;
  report_ = &report;
  engine_ = &engine;
  connection_ = std::move(connection);
  failed_ = false;
  failureNote_.clear();
  // An empty workflow, or a `first` out of range, ends at once as Succeeded with no messages and
  // no maximum.
  if (first < 0 || first >= StepCount()) {
    current_ = kEnd;
    report.What = TWorkflowReport::State::Succeeded;
  } else {
    report.Maximum = startMaximum_;
    report.Progress = 0;
    Enter(first);
    report.Step = current_;
    report.StepChanged = true;
  }
  // report_ is cleared before the local report goes out of scope.
  report_ = nullptr;
  return report;
}

TWorkflowReport TWorkflow::Poll() {
  TWorkflowReport report;
  report.Step = current_;
  if (current_ == kEnd) {
    report.What = failed_ ? TWorkflowReport::State::Failed : TWorkflowReport::State::Succeeded;
    return report;
  }
  const TStep& step = StepAt(current_);
  if (step.Queue) {
    std::uint8_t progres = 0;
    const TStatus status =
        engine_->GetTaskStatus(id_, TaskResultRefs{.Progres = &progres, .ResBufor = step.Result});
    const TPollReaction reaction = ReactToStatus(status, progres, step.Report);
    switch (reaction.What) {
      case TPollReaction::Action::Wait:
        // statFree means the engine does not know id_; the step stays current and is polled again.
        report.TaskUnknown = status == statFree;
        return report;
      case TPollReaction::Action::Progress:
        report.Progress = reaction.Progress;
        return report;
      case TPollReaction::Action::Fail:
        report.Messages.push_back(WithNote(reaction.Message));
        report.What = TWorkflowReport::State::Failed;
        report.FailedStatus = status;
        report.Step = current_ = kEnd;
        failed_ = true;
        return report;
      case TPollReaction::Action::Done:
        break;
    }
  }
  report_ = &report;
  // A step with neither Queue nor OnDone simply ends the workflow.
  const int next = step.OnDone ? step.OnDone(*this) : kEnd;
  // A continuation that called Fail ends the workflow even when it returned a step.
  if (failed_ || next == kEnd) {
    current_ = kEnd;
    report.What = failed_ ? TWorkflowReport::State::Failed : TWorkflowReport::State::Succeeded;
  } else {
    Enter(next);
    report.StepChanged = true;
  }
  report.Step = current_;
  report_ = nullptr;
  return report;
}

}  // namespace trivane
