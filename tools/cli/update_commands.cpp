/*
 * Runs the firmware update on each controller as one job of two flows, the check and then the
 * update. The update flow's workflow is made only when its start callback runs, from the edition
 * the check found, so Update() relies on StartUpdate having run first. Each job carries its own
 * settings images and flash images, so jobs for KVA and KVB controllers never share them.
 */
#include "cli/update_commands.h"

#include <filesystem>
#include <memory>

#include "cli/job_runner.h"
#include "images/embedded_resources.h"
#include "workflow/flash_steps.h"
#include "workflow/settings_images.h"
#include "workflow/update_workflows.h"

namespace trivane::cli {
namespace {

// One controller's update: the check, then the edition's workflow. Every job has its own flash
// images, as controllers of both editions may be updated at once.
class UpdateJob final : public Job {
 public:
  // options_ keeps only a reference, so the UpdateOptions given here must outlive the job.
  UpdateJob(ControllerAddress address, JobOutput output, const UpdateOptions& options)
      : Job(std::move(address), std::move(output)),
        options_(options),
        images_(std::make_unique<TSettingsImages>()),
        flash_(std::make_unique<TFlashImages>(EmbeddedResources())) {
    PrintMessagesAsErrors();
    AddFlow([this]() -> TWorkflow& { return check_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return check_.Start(engine, std::move(connection));
            });
    AddFlow([this]() -> TWorkflow& { return Update(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return StartUpdate(engine, std::move(connection));
            });
  }

 private:
  // The restart wait comes from the option when set, otherwise from the edition's default; for
  // example, a KVB controller with no option waits kKvbRestartWaitMs. An empty backup folder
  // option means kUpdateBackupFolder under StartFolder().
  TUpdatePlace Place(int defaultWaitMs) const {
    const std::filesystem::path work = StartFolder();
    return {.ResList = ResListPath(work),
            .BackupFolder = options_.backupFolder.empty()
                                ? work / kUpdateBackupFolder
                                : std::filesystem::path(options_.backupFolder),
            .RestartWaitMs = options_.restartWaitMs.value_or(defaultWaitMs)};
  }

  // Only KVB takes the KVB workflow; every other edition the check reports goes the KVA way, which
  // also gets the settings images, the checked version and the convert flag.
  TWorkflowReport StartUpdate(TCommTask& engine, TWorkflow::TConnectionSource connection) {
    if (check_.Edition() == TEdition::KVB) {
      kvb_ = std::make_unique<TUpdateKVB>(*flash_, Place(kKvbRestartWaitMs));
      return kvb_->Start(engine, std::move(connection));
    }
    kva_ = std::make_unique<TUpdateKVA>(*images_, *flash_, check_.Version(), options_.convert,
                                        Place(kKvaRestartWaitMs));
    return kva_->Start(engine, std::move(connection));
  }

  // Returns the flow of whichever workflow StartUpdate made, KVB when it exists, otherwise KVA.
  TWorkflow& Update() { return kvb_ != nullptr ? kvb_->Flow() : kva_->Flow(); }

  const UpdateOptions& options_;
  TUpdateCheck check_;
  std::unique_ptr<TSettingsImages> images_;
  std::unique_ptr<TFlashImages> flash_;
  std::unique_ptr<TUpdateKVA> kva_;
  std::unique_ptr<TUpdateKVB> kvb_;
};

}  // namespace

// Every controller address gets its own UpdateJob; the factory's third argument is not used here.
ExitCode RunUpdate(const ConnectionOptions& c, const UpdateOptions& o, CommandStreams io) {
  return RunOnEachController(
      c, io, StderrIsTerminal(),
      [&o](const ControllerAddress& address, JobOutput output, bool) -> std::unique_ptr<Job> {
        return std::make_unique<UpdateJob>(address, std::move(output), o);
      });
}

}  // namespace trivane::cli
