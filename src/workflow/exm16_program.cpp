/*
 * Turns the expansion module window's choices into one queued write task, and turns the workflow's
 * reports into a timer decision and an optional message dialog. The constructor registers the
 * single step once. Start fills record_ and no_ before it starts the flow, because the step's
 * Queue lambda reads those members when the flow queues the task. Poll then passes each report
 * through ReactionTo until the flow ends.
 */
#include "workflow/exm16_program.h"

#include <span>
#include <utility>

namespace trivane {
namespace {

// Polling stays on until the report has ended. A success goes through STATRESOK to get the
// Information dialog, and a failure goes through the status it failed with.
TExm16Reaction ReactionTo(const TWorkflowReport& report) {
  TExm16Reaction reaction;
  reaction.Polling = !report.Ended();
  if (report.Ended()) {
    reaction.Dialog = Exm16DialogFor(
        report.What == TWorkflowReport::State::Succeeded ? STATRESOK : report.FailedStatus);
  }
  return reaction;
}

}  // namespace

std::optional<TExm16Dialog> Exm16DialogFor(TStatus status) {
  switch (status) {
    case statResTimeOut:
      return TExm16Dialog{TExm16DialogKind::Warning, kMsgExmNoAnswer};
    case statResUnkn:
    case statResErr:
      return TExm16Dialog{TExm16DialogKind::Error, kMsgExmCommError};
    case STATRESOK:
      return TExm16Dialog{TExm16DialogKind::Information, kMsgExmSent};
    default:
      return std::nullopt;
  }
}

TExm16Programming::TExm16Programming() {
  TWorkflow::TStep step;
  // The lambda captures this, so the object must outlive its flow. It sends kExm16Size bytes taken
  // straight from record_'s memory.
  step.Queue = [this](TCommTask& engine, const TConnection& c) {
    const std::span<const std::uint8_t, kExm16Size> bytes(
        reinterpret_cast<const std::uint8_t*>(&record_), kExm16Size);
    id_ = engine.AddTaskExtSave(c.Host, c.Port, c.Pass, no_, bytes, c.Keep);
    return id_;
  };
  step.Report = TStepSpec{TStepKind::Write, 0, 0};
  flow_.AddStep(std::move(step));
}

TExm16Reaction TExm16Programming::Start(TCommTask& engine, const TExm16Choices& choices,
                                        TWorkflow::TConnectionSource connection) {
  const std::optional<TExm16> record = BuildExm16(choices);
  if (!record) {
    flow_.Abandon();
    return TExm16Reaction{false, TExm16Dialog{TExm16DialogKind::Warning, kMsgExmSpeedRange}};
  }
  record_ = *record;
  no_ = TargetModuleOf(choices);
  return ReactionTo(flow_.Start(engine, std::move(connection)));
}

TExm16Reaction TExm16Programming::Poll() {
  // A tick after the end (or before any start) finds nothing to poll.
  if (!flow_.Running()) return {};
  return ReactionTo(flow_.Poll());
}

}  // namespace trivane
