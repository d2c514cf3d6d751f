/*
 * Builds each settings-window workflow as a list of steps whose completion handlers return the
 * index of the next step or TWorkflow::kEnd. The read chains version, configuration image and
 * variables image; the version handler picks the edition, which points both image steps at that
 * edition's bytes and progress units, so no image step may start before an edition is targeted.
 * After the last image the read can decode the images into text and code that text back as a
 * check. The lambdas capture this, so the objects must stay where they were built.
 */
#include "workflow/settings_workflows.h"

#include "config/coder_errors.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_messages.h"
#include "workflow/settings_transfer.h"

namespace trivane {

// Step indices follow AddStep order and must equal kVersion, kConfig and kVars, since the handlers
// return those enum values.
TSettingsRead::TSettingsRead(TSettingsImages& images, TOptions options)
    : images_(images), options_(options) {
  // The version step reads straight into version_ through its Result span; the image steps get
  // their spans only later, from TargetEdition.
  flow_.AddStep(
      {.Message = std::u16string(kMsgReadingVersion),
       .Queue = [](TCommTask& engine, const TConnection& c) { return QueueVersion(engine, c); },
       .Report = {TStepKind::Read},
       .Result = ImageBytes(version_),
       .OnDone = [this](TWorkflow& flow) { return VersionDone(flow); }});
  // The image steps queue by edition_, known by the time they start.
  flow_.AddStep(
      {.Message = std::u16string(kMsgReadingConfig),
       .Queue = [this](TCommTask& engine,
                       const TConnection& c) { return QueueConfigRead(engine, c, edition_); },
       .Report = {TStepKind::Read},
       .OnDone = [this](TWorkflow& flow) { return ConfigDone(flow); }});
  // No message here: ConfigDone says the edition's own reading text, which is known only once the
  // edition is.
  flow_.AddStep(
      {.Queue = [this](TCommTask& engine,
                       const TConnection& c) { return QueueVarsRead(engine, c, edition_); },
       .Report = {TStepKind::Read},
       .OnDone = [this](TWorkflow& flow) { return VarsDone(flow); }});
}

TWorkflowReport TSettingsRead::Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
  return flow_.Start(engine, std::move(connection), kVersion);
}

TWorkflowReport TSettingsRead::StartKnown(TCommTask& engine,
                                          TWorkflow::TConnectionSource connection,
                                          TEdition edition) {
  const TEditionTransfer* transfer = TransferOf(edition);
  // Unknown edition: the flow starts at kEnd, so none of its steps runs.
  if (transfer == nullptr) return flow_.Start(engine, std::move(connection), TWorkflow::kEnd);
  // Must come before the start: the configuration step queues by edition_ and fills the span
  // TargetEdition sets.
  TargetEdition(edition);
  // With no version step to set it, the bar's maximum comes from the known edition up front.
  flow_.SetStartMaximum(transfer->Maximum);
  return flow_.Start(engine, std::move(connection), kConfig);
}

void TSettingsRead::TargetEdition(TEdition edition) {
  edition_ = edition;
  // Dereferenced without a test: both callers pass only an edition TransferOf has already
  // accepted.
  const TEditionTransfer& transfer = *TransferOf(edition);
  // The configuration step counts from 0 and the variables step from AfterConfig, e.g. 8192 for
  // KVA, so progress carries on where the first image ended.
  flow_.SetStepTarget(kConfig, transfer.ConfigStep(TStepKind::Read),
                      ConfigImageOf(images_, edition));
  flow_.SetStepTarget(kVars, transfer.VarsStep(TStepKind::Read), VarsImageOf(images_, edition));
}

int TSettingsRead::VersionDone(TWorkflow& flow) {
  // Set before the edition test, because VarsDone uses this flag to decode in the layout the
  // controller reported.
  versionRead_ = true;
  flow.Say(kMsgVersionOk);
  flow.Say(FirmwareVersion(version_));
  const TEditionTransfer* transfer = TransferOf(EditionOf(version_));
  // An edition without a transfer table ends the read with statResUnkn, before any image is read.
  if (transfer == nullptr) {
    flow.Fail(kMsgUnknownEdition, statResUnkn);
    return TWorkflow::kEnd;
  }
  TargetEdition(EditionOf(version_));
  // Progress restarts at 0 against the edition's byte total, e.g. 82176 for KVB.
  flow.SetProgress(0);
  flow.SetMaximum(transfer->Maximum);
  return kConfig;
}

int TSettingsRead::ConfigDone(TWorkflow& flow) {
  const TEditionTransfer& transfer = *TransferOf(edition_);
  flow.Say(kMsgConfigRead);
  // Puts the bar exactly at the first image's end, which the per-percent factors stop just short
  // of.
  flow.SetProgress(transfer.AfterConfig);
  flow.Say(transfer.VarsReading);
  return kVars;
}

int TSettingsRead::VarsDone(TWorkflow& flow) {
  const TEditionTransfer& transfer = *TransferOf(edition_);
  flow.Say(transfer.VarsRead);
  flow.SetProgress(transfer.Maximum);
  // Without Decode the flow ends with the raw images only, and Decoded stays false.
  if (!options_.Decode) return TWorkflow::kEnd;
  // A version step gives the layout the images were read in; without one they are read as the
  // current layout (a read-back of what was just written).
  settings_ = DecodeSettings(
      images_, edition_,
      versionRead_ ? FirmwareVersion(version_) : std::u16string(kCurrentLayoutVersion),
      versionRead_ ? BoardLetter(version_) : kCoderPCB, options_.NoEmpty);
  decoded_ = true;
  // Check off: the text is kept and the images keep the bytes as read.
  if (!options_.Check) return TWorkflow::kEnd;
  const std::u16string message = CheckDecodedSettings(images_, edition_, settings_);
  // Success is recognised only by the exact text kMsgConfigOk; any other string counts as the
  // coder's failure message.
  if (message != kMsgConfigOk) {
    checkFailed_ = true;
    // Taken straight after the check, so the line number belongs to this coding of settings_.
    failedLine_ = LastLineNumber();
    flow.Fail(message);
    return TWorkflow::kEnd;
  }
  flow.Say(message);
  return TWorkflow::kEnd;
}

// For no edition no step is added, and Start recognises that by a step count of zero.
TSettingsWrite::TSettingsWrite(const TSettingsImages& images, TEdition edition)
    : images_(images), edition_(edition) {
  const TEditionTransfer* transfer = TransferOf(edition);
  if (transfer == nullptr) return;
  flow_.SetStartMaximum(transfer->Maximum);
  flow_.AddStep({.Message = std::u16string(kMsgWritingConfig),
                 .Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       // The images are taken by reference, so the bytes sent are those the caller
                       // holds when the step is queued, not when this object was built.
                       return QueueConfigSave(engine, c, edition_, images_);
                     },
                 .Report = transfer->ConfigStep(TStepKind::Write),
                 .OnDone =
                     [transfer](TWorkflow& flow) {
                       // The captured table pointer points at a namespace-scope constant, so it
                       // outlives this object.
                       flow.SetProgress(transfer->AfterConfig);
                       flow.Say(kMsgConfigWritten);
                       // int{} makes the lambda return int rather than the Step enum.
                       return int{kVars};
                     }});
  flow_.AddStep({.Message = std::u16string(transfer->VarsWriting),
                 .Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       return QueueVarsSave(engine, c, edition_, images_);
                     },
                 .Report = transfer->VarsStep(TStepKind::Write),
                 .OnDone =
                     [transfer](TWorkflow& flow) {
                       flow.SetProgress(transfer->Maximum);
                       flow.Say(transfer->VarsWritten);
                       return TWorkflow::kEnd;
                     }});
}

TWorkflowReport TSettingsWrite::Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
  // A failed report built by hand, with status STATRESOK since no task ran and the engine is never
  // touched.
  if (flow_.StepCount() == 0) {
    TWorkflowReport report;
    report.What = TWorkflowReport::State::Failed;
    report.FailedStatus = STATRESOK;
    report.Messages.emplace_back(kMsgNoTargetEdition);
    return report;
  }
  return flow_.Start(engine, std::move(connection));
}

TRecogniseFlow::TRecogniseFlow() {
  flow_.AddStep(
      {.Message = std::u16string(kMsgReadingVersion),
       .Queue = [](TCommTask& engine, const TConnection& c) { return QueueVersion(engine, c); },
       .Report = {TStepKind::Read},
       .Result = ImageBytes(version_),
       .OnDone =
           [this](TWorkflow& flow) {
             // edition_ takes whatever Recognise reports, None included, and each of its texts is
             // said in order.
             const TRecognition recognition = Recognise(version_);
             edition_ = recognition.Edition;
             for (const std::u16string& message : recognition.Messages) flow.Say(message);
             return TWorkflow::kEnd;
           }});
}

THttpSwitch::THttpSwitch(bool on) {
  flow_.AddStep({.Message = std::u16string(on ? kMsgHttpSwitchingOn : kMsgHttpSwitchingOff),
                 .Queue =
                     [on](TCommTask& engine, const TConnection& c) {
                       // on is captured by value, so one object always queues the same one of the
                       // two tasks.
                       return on ? engine.AddTaskHttpOn(c.Host, c.Port, c.Pass, c.Keep)
                                 : engine.AddTaskHttpOff(c.Host, c.Port, c.Pass, c.Keep);
                     },
                 .Report = {TStepKind::Read},
                 .OnDone =
                     [on](TWorkflow& flow) {
                       flow.Say(on ? kMsgHttpOn : kMsgHttpOff);
                       return TWorkflow::kEnd;
                     }});
}

}  // namespace trivane
