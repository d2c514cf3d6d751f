/*
 * Drives the resources upload as a chain of TWorkflow steps chosen by edition at construction. For
 * KVA the steps read the configuration and the texts, assemble the image with those texts, save
 * the flash and write the configuration back. For KVB a single step saves an image that Start
 * assembles beforehand. Each OnDone returns the index of the next step or kEnd. flashQueued_ and
 * restored_ bracket the span between queueing the KVA flash save and finishing the write-back,
 * which ConfigAtRisk and KeepConfig use to save a backup file after a failure.
 */
#include "workflow/resources_upload.h"

#include <fstream>
#include <system_error>
#include <utility>

#include "link/utf16.h"
#include "workflow/flash_steps.h"
#include "workflow/resource_rows.h"
#include "workflow/settings_images.h"
#include "workflow/settings_messages.h"
#include "workflow/status_messages.h"

namespace trivane {
namespace {

using P = TUploadProgress;

// The progress units are bytes, so these constants must equal the record and buffer sizes they
// stand for; the build stops if a size changes without them.
static_assert(P::kKvaAfterConfig == static_cast<std::int32_t>(kKVAConfigSize));
static_assert(P::kKvaAfterTexts == P::kKvaAfterConfig + static_cast<std::int32_t>(kKVATextSize));
static_assert(P::kKvaAfterFlash == P::kKvaAfterTexts + static_cast<std::int32_t>(kBufDbSize));
static_assert(P::kKvaMaximum == P::kKvaAfterFlash + static_cast<std::int32_t>(kKVAConfigSize));
static_assert(P::kKvbMaximum == static_cast<std::int32_t>(kBufDbSize));

}  // namespace

TResourcesUpload::TResourcesUpload(TFlashImages& images, TEdition edition, TResCfg resCfg,
                                   TOptions options)
    : images_(images), edition_(edition), resCfg_(std::move(resCfg)), options_(std::move(options)) {
  // Steps are added in KvaStep order, so the indices that OnDone returns and Start takes name
  // them; no edition adds no step.
  if (edition_ == TEdition::KVA) AddKvaSteps();
  if (edition_ == TEdition::KVB) AddKvbStep();
}

void TResourcesUpload::AddKvaSteps() {
  flow_.SetStartMaximum(P::kKvaMaximum);
  // Read progress is 0 + percentage × 81, so 100% gives 8100, just short of kKvaAfterConfig, which
  // OnDone then sets exactly.
  flow_.AddStep({.Message = std::u16string(kMsgReadingConfig),
                 .Queue =
                     [](TCommTask& engine, const TConnection& c) {
                       return engine.AddTaskConfKVASettRead(c.Host, c.Port, c.Pass, c.Keep);
                     },
                 .Report = {TStepKind::Read, 0, P::kConfigFactor},
                 .Result = ImageBytes(config_),
                 .OnDone =
                     [](TWorkflow& flow) {
                       flow.Say(kMsgConfigRead);
                       flow.SetProgress(P::kKvaAfterConfig);
                       return int{kTextsRead};
                     }});
  flow_.AddStep({.Message = std::u16string(kMsgReadingTexts),
                 .Queue =
                     [](TCommTask& engine, const TConnection& c) {
                       return engine.AddTaskConfKVATextRead(c.Host, c.Port, c.Pass, c.Keep);
                     },
                 .Report = {TStepKind::Read, P::kKvaAfterConfig, P::kTextsFactor},
                 .Result = ImageBytes(texts_),
                 .OnDone = [this](TWorkflow& flow) { return TextsDone(flow); }});
  flow_.AddStep({.Message = std::u16string(kMsgLoadingResources),
                 .Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       flashQueued_ = true;
                       // flashQueued_ is set before queueing because this save overwrites the
                       // configuration pages; a failure from here on makes KeepConfig write the
                       // backup. At 5242 per percent, 100% adds 524200 to kKvaAfterTexts.
                       return QueueFlashSave(engine, c, images_);
                     },
                 .Report = {TStepKind::Read, P::kKvaAfterTexts, P::kFlashFactor},
                 .OnDone =
                     [](TWorkflow& flow) {
                       flow.SetProgress(P::kKvaAfterFlash);
                       return int{kConfigRestore};
                     }});
  // Written back as the settings window writes a configuration, so a failure is a write error.
  flow_.AddStep({.Message = std::u16string(kMsgRestoringConfig),
                 .Queue =
                     [this](TCommTask& engine, const TConnection& c) {
                       // Sends config_ as read in the first step, putting back what the flash save
                       // wiped.
                       return engine.AddTaskConfKVASettSave(c.Host, c.Port, c.Pass,
                                                            ImageBytes(config_), c.Keep);
                     },
                 .Report = {TStepKind::Write, P::kKvaAfterFlash, P::kConfigFactor},
                 .OnDone =
                     [this](TWorkflow& flow) {
                       // restored_ ends ConfigAtRisk, so KeepConfig writes nothing after this
                       // point.
                       restored_ = true;
                       flow.SetProgress(P::kKvaMaximum);
                       flow.Say(kMsgConfigOk);
                       flow.Say(kMsgResourcesLoaded);
                       return TWorkflow::kEnd;
                     }});
}

void TResourcesUpload::AddKvbStep() {
  // KVB has neither a read nor a write-back, so flashQueued_ stays false and ConfigAtRisk never
  // holds.
  flow_.SetStartMaximum(P::kKvbMaximum);
  flow_.AddStep(
      {.Message = std::u16string(kMsgLoadingResources),
       .Queue = [this](TCommTask& engine,
                       const TConnection& c) { return QueueFlashSave(engine, c, images_); },
       .Report = {TStepKind::Read, 0, P::kFlashFactor},
       .OnDone =
           [](TWorkflow& flow) {
             flow.SetProgress(P::kKvbMaximum);
             flow.Say(kMsgResourcesLoaded);
             return TWorkflow::kEnd;
           }});
}

bool TResourcesUpload::Assemble(bool withTexts) {
  std::optional<std::span<const std::uint8_t, kKvaTextBytes>> text;
  // KVA puts the texts just read into item 4; std::as_const selects the const span the assembly
  // takes.
  if (withTexts) text = ImageBytes(std::as_const(texts_));
  assembled_ = images_.Buf_STM_Buf_DB_Prepare(CpuOf(edition_), false, text, freeFlash_, resCfg_);
  // The list is kept only once it assembles; a list that cannot be saved does not stop the
  // upload, which sends what was assembled.
  if (assembled_ && !options_.SaveList.empty()) ResCfg_Save(resCfg_, options_.SaveList);
  return assembled_;
}

int TResourcesUpload::TextsDone(TWorkflow& flow) {
  flow.Say(kMsgTextsRead);
  flow.SetProgress(P::kKvaAfterTexts);
  // A failed assembly ends the flow before the flash save is queued, so the configuration is still
  // untouched and nothing is at risk.
  if (!Assemble(true)) {
    flow.FailLocal(kMsgNoProgramResources, TWorkflowReport::Local::Other);
    return TWorkflow::kEnd;
  }
  flow.Say(kMsgResourcesOk);
  return kFlashSave;
}

TWorkflowReport TResourcesUpload::Start(TCommTask& engine,
                                        TWorkflow::TConnectionSource connection) {
  // Cleared on each Start so a rerun of the same object begins with nothing at risk.
  flashQueued_ = false;
  restored_ = false;
  if (edition_ != TEdition::KVB) {
    // KVA begins with its reads; no edition has no step and ends at once.
    return flow_.Start(engine, std::move(connection),
                       edition_ == TEdition::KVA ? 0 : TWorkflow::kEnd);
  }
  // KVB assembles without texts, since its area holds none.
  if (!Assemble(false)) {
    TWorkflowReport report;
    report.What = TWorkflowReport::State::Failed;
    report.LocalFailure = TWorkflowReport::Local::Other;
    report.Messages.emplace_back(kMsgNoProgramResources);
    return report;
  }
  TWorkflowReport report = flow_.Start(engine, std::move(connection), kKvbFlashSave);
  // The assembly happened before the workflow started, so its message is put ahead of the
  // workflow's own.
  report.Messages.insert(report.Messages.begin(), std::u16string(kMsgResourcesOk));
  return report;
}

std::u16string TResourcesUpload::KeepConfig(const std::filesystem::path& folder,
                                            const std::string& stem) const {
  // There is nothing to keep unless the flash save was queued and the write-back did not finish.
  if (!ConfigAtRisk()) return {};
  const std::filesystem::path file = folder / (stem + ".tvc");
  std::error_code ec;
  // A folder that cannot be made is not reported here; opening the file then fails and the stream
  // state selects the not-kept message.
  std::filesystem::create_directories(folder, ec);
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  const std::span<const std::uint8_t> bytes = ImageBytes(config_);
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  stream.close();
  const std::u16string name = Utf8ToUtf16(file.string());
  // The stream is tested after close, so a failed open, write or close selects kMsgConfigNotKept.
  return FileMessage(stream ? kMsgConfigNotRestored : kMsgConfigNotKept, name);
}

}  // namespace trivane
