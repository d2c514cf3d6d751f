/*
 * Builds the firmware-update workflows as chains of TWorkflow steps. Each continuation returns the
 * index of the next step, so the order of the AddStep calls must match each class's Step enum.
 * TUpdateCheck reads the version record and refuses a controller by version, jumper and edition;
 * its record and edition then feed a TUpdateKVA or a TUpdateKVB. The KVA chain reads the
 * configuration and texts into the shared images, optionally decodes and backs them up, clears the
 * controller's configuration, flashes and restarts it, takes a fresh engine and writes the
 * configuration and texts back. The KVB chain flashes the firmware, waits out the restart and
 * sends the resource area, assembling the flash images before each send.
 */
#include "workflow/update_workflows.h"

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "config/coder.h"
#include "config/coder_errors.h"
#include "link/utf16.h"
#include "workflow/flash_steps.h"
#include "workflow/recognise.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_messages.h"
#include "workflow/settings_transfer.h"
#include "workflow/status_messages.h"

namespace trivane {
namespace {

// Matched by exact text against FirmwareVersion of the record; any other spelling or version is
// refused.
constexpr std::array<std::u16string_view, 4> kAcceptedVersions = {u"V4.0.1", u"V4.1.0", u"V4.1.1",
                                                                  u"V4.1.2"};

// Refusal messages of the check, in the order Checked tests for them.
constexpr std::u16string_view kMsgWrongVersion = u"Aktualizacja możliwa tylko z wersji \"V4.0.1\".";
constexpr std::u16string_view kMsgNoJumper = u"Brak zwory odblokowującej programowanie trivane-a.";
constexpr std::u16string_view kMsgUnverifiable = u"Nie można zweryfikować wykonania trivane-a.";
// The letter of the Switch field when the programming jumper is fitted.
constexpr std::uint8_t kJumperFitted = 'e';

// Every failure once the controller's configuration may be gone names where its copy is.
constexpr std::u16string_view kMsgBackupNote = u"Kopia konfiguracji w folderze";

// Said when the check passes; EditionName supplies the edition's name, set between quotes.
std::u16string ReadyMessage(TEdition edition) {
  return u"TriVane \"" + std::u16string(EditionName(edition)) + u"\" jest gotowy do aktualizacji.";
}

// KVA progress units: bytes moved, estimated from each task's percentage.
constexpr std::int32_t kKvaAfterConfig = 8192;
// Each constant is the bar value after a step. The configuration read spans 0 to 8192, the texts
// read 8192 to 40960 (32768 units), the cleared save 40960 to 49152 and the flash 49152 to 573440
// (524288). The restore spans 573440 to 581632, and the texts restore then runs to
// kKvaUpdateMaximum, 614400, another 32768.
constexpr std::int32_t kKvaAfterTexts = 40960;
constexpr std::int32_t kKvaAfterClear = 49152;
constexpr std::int32_t kKvaAfterFlash = 573440;
constexpr std::int32_t kKvaAfterRestore = 581632;
// One factor serves both directions of a transfer: 81 for the configuration read, cleared save and
// restore, 327 for the texts read and restore, and 5242 for every flash save.
constexpr std::int32_t kConfigFactor = 81;
constexpr std::int32_t kTextsFactor = 327;
constexpr std::int32_t kFlashFactor = 5242;
// KVB: the firmware, then the resource area.
constexpr std::int32_t kKvbAfterFirmware = 524288;

// An update reports every failure of a task with the messages of a read.
TStepSpec Units(std::int32_t base, std::int32_t factor) {
  return {TStepKind::Read, base, factor};
}

// Text for messages, taken from the path's narrow string() form and converted as UTF-8.
std::u16string PathText(const std::filesystem::path& path) {
  return Utf8ToUtf16(path.string());
}

// The flash save of the assembled firmware; then the restart step `next`.
TWorkflow::TStep FirmwareStep(TFlashImages& flash, std::int32_t base, std::int32_t after,
                              int next) {
  // The lambda keeps a reference to `flash`, so the images must outlive the workflow.
  // QueueFlashSave runs only when the step is entered, so whatever an earlier continuation
  // assembled is what gets sent.
  return {.Queue = [&flash](TCommTask& engine,
                            const TConnection& c) { return QueueFlashSave(engine, c, flash); },
          .Report = Units(base, kFlashFactor),
          .OnDone =
              [after, next](TWorkflow& flow) {
                // Progress jumps to `after` at the task's end. The restart message is said here
                // because the restart step has no Message of its own.
                flow.Say(kMsgUpdated);
                flow.SetProgress(after);
                flow.Say(kMsgRestarting);
                return next;
              }};
}

// The update command makes the controller take the firmware and restart, so it never answers:
// the step sends it and waits.
TWorkflow::TStep RestartStep(int waitMs, std::function<int(TWorkflow&)> restarted) {
  // Fire queues the update command without keeping its id. With no Queue the step is a wait: its
  // first poll, after waitMs, goes straight to `restarted`.
  return {.Fire = [](TCommTask& engine, const TConnection& c) { return QueueUpdate(engine, c); },
          .OnDone = std::move(restarted),
          .IntervalMs = waitMs};
}

}  // namespace

bool UpdateAccepted(const TTrivaneVersion& version) {
  const std::u16string text = FirmwareVersion(version);
  for (const std::u16string_view accepted : kAcceptedVersions) {
    if (text == accepted) return true;
  }
  return false;
}

TUpdateCheck::TUpdateCheck() {
  flow_.AddStep(
      {.Queue = [](TCommTask& engine, const TConnection& c) { return QueueVersion(engine, c); },
       .Report = {TStepKind::Read},
       .Result = ImageBytes(version_),
       .OnDone = [this](TWorkflow& flow) { return Checked(flow); }});
}

// versionRead_ is set before any test, so a caller can tell a refused controller from one never
// read; edition_ stays None unless every test passes. Every branch returns kEnd, and a refusal is
// recorded through FailLocal, which Poll turns into a Failed report.
int TUpdateCheck::Checked(TWorkflow& flow) {
  versionRead_ = true;
  if (!UpdateAccepted(version_)) {
    flow.FailLocal(kMsgWrongVersion, TWorkflowReport::Local::Refused);
  } else if (version_.Switch[0] != kJumperFitted) {
    flow.FailLocal(kMsgNoJumper, TWorkflowReport::Local::Refused);
  } else if (EditionOf(version_) == TEdition::None) {
    flow.FailLocal(kMsgUnverifiable, TWorkflowReport::Local::Refused);
  } else {
    edition_ = EditionOf(version_);
    flow.Say(ReadyMessage(edition_));
  }
  return TWorkflow::kEnd;
}

TUpdateKVA::TUpdateKVA(TSettingsImages& images, TFlashImages& flash, const TTrivaneVersion& version,
                       bool convert, TUpdatePlace place)
    : images_(images),
      flash_(flash),
      version_(version),
      convert_(convert),
      place_(std::move(place)) {
  // The KVA maximum is written at Start, so the bar keeps one scale across every step, including a
  // run that begins at kConvert.
  flow_.SetStartMaximum(kKvaUpdateMaximum);
  flow_.AddStep(
      {.Message = std::u16string(kMsgReadingConfig),
       .Queue = [](TCommTask& engine,
                   const TConnection& c) { return QueueConfigRead(engine, c, TEdition::KVA); },
       .Report = Units(0, kConfigFactor),
       .Result = ImageBytes(images_.TrivaneKVAConfig),
       .OnDone =
           [](TWorkflow& flow) {
             flow.Say(kMsgConfigRead);
             flow.SetProgress(kKvaAfterConfig);
             return int{kTextsRead};
           }});
  flow_.AddStep(
      {.Message = std::u16string(kMsgReadingTexts),
       .Queue = [](TCommTask& engine,
                   const TConnection& c) { return QueueVarsRead(engine, c, TEdition::KVA); },
       .Report = Units(kKvaAfterConfig, kTextsFactor),
       .Result = ImageBytes(images_.TrivaneKVAText),
       .OnDone =
           [](TWorkflow& flow) {
             flow.Say(kMsgTextsRead);
             flow.SetProgress(kKvaAfterTexts);
             // The converting message is said here, before the one-shot step runs, because that
             // step carries no Message.
             flow.Say(kMsgConverting);
             return int{kConvert};
           }});
  // A one-shot step: the conversion runs on its first tick.
  flow_.AddStep({.OnDone = [this](TWorkflow& flow) { return Convert(flow); }});
  // kClear: saves images_ after Convert zeroed its configuration, so the controller holds an empty
  // configuration before the flash.
  flow_.AddStep({.Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       return QueueConfigSave(engine, c, TEdition::KVA, images_);
                     },
                 .Report = Units(kKvaAfterTexts, kConfigFactor),
                 .OnDone = [this](TWorkflow& flow) { return Cleared(flow); }});
  // kFlash reports from the end of the clear to the end of the flash, then continues with
  // kRestart.
  flow_.AddStep(FirmwareStep(flash_, kKvaAfterClear, kKvaAfterFlash, kRestart));
  flow_.AddStep(
      RestartStep(place_.RestartWaitMs, [this](TWorkflow& flow) { return Restarted(flow); }));
  // kConfigRestore writes images_ again, which now holds what Restarted coded or zeroed.
  flow_.AddStep({.Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       return QueueConfigSave(engine, c, TEdition::KVA, images_);
                     },
                 .Report = Units(kKvaAfterFlash, kConfigFactor),
                 .OnDone =
                     [](TWorkflow& flow) {
                       flow.Say(kMsgConfigOk);
                       flow.SetProgress(kKvaAfterRestore);
                       flow.Say(kMsgRestoringTexts);
                       return int{kTextsRestore};
                     }});
  flow_.AddStep({.Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       return QueueVarsSave(engine, c, TEdition::KVA, images_);
                     },
                 .Report = Units(kKvaAfterRestore, kTextsFactor),
                 .OnDone =
                     [](TWorkflow& flow) {
                       flow.Say(kMsgTextsOk);
                       flow.SetProgress(kKvaUpdateMaximum);
                       flow.Say(kMsgUpdateDone);
                       return TWorkflow::kEnd;
                     }});
}

// settings_ and backup_ are reset so a repeated run shows nothing of the previous one. Without
// convert, both reads are skipped and the run begins at kConvert, which then only clears.
TWorkflowReport TUpdateKVA::Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
  settings_.clear();
  backup_ = {};
  return flow_.Start(engine, std::move(connection), convert_ ? kConfigRead : kConvert);
}

int TUpdateKVA::Convert(TWorkflow& flow) {
  if (convert_) {
    settings_ = DecodeSettings(images_, TEdition::KVA, FirmwareVersion(version_),
                               BoardLetter(version_), true);
    // The trial coding goes into a copy: the images as read are what the backup keeps.
    auto trial = std::make_unique<TSettingsImages>(images_);
    // The coding goes into the trial copy with the final flag true, where Restarted codes into
    // images_ with it false. A failure here ends the run before anything was sent to the
    // controller.
    if (!CodeKVATrivane(kCoderVersion, kCoderPCB, settings_, trial->TrivaneKVAConfig,
                        trial->TrivaneKVAText, trial->DCircuitRemap, trial->ACircuitRemap, false,
                        true)) {
      flow.Fail(CodeLastError());
      return TWorkflow::kEnd;
    }
    flow.Say(kMsgConversionOk);
    std::u16string error;
    const std::string stem = BackupStem(version_, "trivane", std::chrono::system_clock::now());
    // The backup is taken of images_ as read, not of the trial copy.
    if (!SaveConfigBackup(place_.BackupFolder, stem, TEdition::KVA, images_, settings_, backup_,
                          error)) {
      // Nothing was written to the controller yet; without its copy the update does not start.
      backup_ = {};
      flow.FailLocal(error, TWorkflowReport::Local::Other);
      return TWorkflow::kEnd;
    }
    // From here on, every failure message ends with the backup folder, because the next step
    // leaves the controller without its configuration.
    flow.SetFailureNote(FileMessage(kMsgBackupNote, PathText(backup_.Folder)));
  }
  flow.Say(kMsgClearing);
  // Only the configuration image is zeroed; the texts read stay in images_ until Restarted
  // overwrites them.
  std::memset(&images_.TrivaneKVAConfig, 0, sizeof images_.TrivaneKVAConfig);
  return kClear;
}

int TUpdateKVA::Cleared(TWorkflow& flow) {
  flow.Say(kMsgCleared);
  flow.SetProgress(kKvaAfterClear);
  flow.Say(kMsgUpdating);
  // resCfg and freeFlash receive outputs of the assembly that the update does not use.
  TResCfg resCfg;
  std::int32_t freeFlash = 0;
  // By now the controller's configuration is already cleared, so a failure here leaves it cleared,
  // with the failure note naming the backup when one was written.
  if (!AssembleFromList(flash_, kCpuKVA, true, std::nullopt, place_.ResList, resCfg, freeFlash)) {
    flow.FailLocal(kMsgNoProgramResources, TWorkflowReport::Local::Other);
    return TWorkflow::kEnd;
  }
  return kFlash;
}

int TUpdateKVA::Restarted(TWorkflow& flow) {
  if (convert_) {
    // This coding writes straight into images_, which the two restore steps then send.
    if (!CodeKVATrivane(kCoderVersion, kCoderPCB, settings_, images_.TrivaneKVAConfig,
                        images_.TrivaneKVAText, images_.DCircuitRemap, images_.ACircuitRemap, false,
                        false)) {
      flow.Fail(CodeLastError());
      return TWorkflow::kEnd;
    }
    flow.Say(kMsgConversionOk);
  } else {
    // Without conversion both images are zeroed, so the restore writes an empty configuration and
    // empty texts.
    std::memset(&images_.TrivaneKVAConfig, 0, sizeof images_.TrivaneKVAConfig);
    std::memset(&images_.TrivaneKVAText, 0, sizeof images_.TrivaneKVAText);
  }
  flow.Say(kMsgRestoringConfig);
  // The restart closed every connection, so a new engine is taken before kConfigRestore queues its
  // task; with no renewal set, the old engine is kept.
  flow.RenewEngine();
  return kConfigRestore;
}

TUpdateKVB::TUpdateKVB(TFlashImages& flash, TUpdatePlace place)
    : flash_(flash), place_(std::move(place)) {
  flow_.SetStartMaximum(kKvbUpdateMaximum);
  // The shared firmware step starts at 0, reaches kKvbAfterFirmware and continues with kRestart.
  // Its Message is set here because KVB has no earlier step to say it.
  TWorkflow::TStep firmware = FirmwareStep(flash_, 0, kKvbAfterFirmware, kRestart);
  firmware.Message = kMsgUpdating;
  flow_.AddStep(std::move(firmware));
  flow_.AddStep(
      RestartStep(place_.RestartWaitMs, [this](TWorkflow& flow) { return Restarted(flow); }));
  // kResources sends flash_ again, now holding what Restarted assembled.
  flow_.AddStep(
      {.Queue = [this](TCommTask& engine,
                       const TConnection& c) { return QueueFlashSave(engine, c, flash_); },
       .Report = Units(kKvbAfterFirmware, kFlashFactor),
       .OnDone =
           [](TWorkflow& flow) {
             flow.SetProgress(kKvbUpdateMaximum);
             flow.Say(kMsgUpdateDone);
             return TWorkflow::kEnd;
           }});
}

// Assembly happens before the workflow starts. On failure the report is built by hand, with the
// same maximum and the messages the first step would have written, and nothing is queued.
TWorkflowReport TUpdateKVB::Start(TCommTask& engine, TWorkflow::TConnectionSource connection) {
  TResCfg resCfg;
  std::int32_t freeFlash = 0;
  if (!AssembleFromList(flash_, kCpuKVB, true, std::nullopt, place_.ResList, resCfg, freeFlash)) {
    TWorkflowReport report;
    report.What = TWorkflowReport::State::Failed;
    report.LocalFailure = TWorkflowReport::Local::Other;
    report.Maximum = kKvbUpdateMaximum;
    report.Messages = {std::u16string(kMsgUpdating), std::u16string(kMsgNoProgramResources)};
    return report;
  }
  return flow_.Start(engine, std::move(connection));
}

int TUpdateKVB::Restarted(TWorkflow& flow) {
  flow.Say(kMsgRestoringResources);
  TResCfg resCfg;
  std::int32_t freeFlash = 0;
  // This second assembly passes false where Start passes true, and it rebuilds flash_ for the
  // kResources send.
  if (!AssembleFromList(flash_, kCpuKVB, false, std::nullopt, place_.ResList, resCfg, freeFlash)) {
    flow.FailLocal(kMsgNoProgramResources, TWorkflowReport::Local::Other);
    return TWorkflow::kEnd;
  }
  flow.RenewEngine();
  return kResources;
}

}  // namespace trivane
