#include "cli/resources_commands.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>

#include "cli/job_runner.h"
#include "images/embedded_resources.h"
#include "images/res_cfg.h"
#include "link/utf16.h"
#include "workflow/config_backup.h"
#include "workflow/flash_steps.h"
#include "workflow/resource_rows.h"
#include "workflow/resources_upload.h"
#include "workflow/settings_workflows.h"
#include "workflow/status_messages.h"

namespace trivane::cli {
namespace {

// Where a configuration that could not be written back is kept, under the working directory.
constexpr char kBackupFolder[] = "backup";

class ResourcesUploadJob final : public Job {
 public:
  ResourcesUploadJob(ControllerAddress address, JobOutput output, const TResCfg& resCfg)
      : Job(std::move(address), std::move(output)),
        resCfg_(resCfg),
        flash_(std::make_unique<TFlashImages>(EmbeddedResources())) {
    PrintMessagesAsErrors();
    AddFlow([this]() -> TWorkflow& { return recognise_.Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              return recognise_.Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport&, JobOutput&) {
              // The recognition has said why already.
              return recognise_.Edition() == TEdition::None ? int{kExitRefused} : kGoOn;
            });
    AddLocal([this](JobOutput& out) { return FreeSpace(out); });
    AddFlow([this]() -> TWorkflow& { return upload_->Flow(); },
            [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
              // The list given is the operator's: the shell does not rewrite it.
              upload_ = std::make_unique<TResourcesUpload>(*flash_, recognise_.Edition(), resCfg_,
                                                           TResourcesUpload::TOptions{});
              return upload_->Start(engine, std::move(connection));
            },
            [this](const TWorkflowReport& report, JobOutput& out) { return Ended(report, out); },
            true);
  }

 private:
  // The free space as the window shows it, before anything is read or sent: the texts that a
  // KVA area carries later take a fixed item, so they do not change it.
  int FreeSpace(JobOutput& out) {
    const TResourceInfo info = ResourceInfo(flash_.get(), recognise_.Edition(), resCfg_);
    if (!info.Ok) {
      out.Error(kMsgNoProgramResources);
      out.Error(ImageErrorText(flash_->LastError()));
      return kExitUsage;
    }
    out.Line("free=" + std::to_string(info.FreeFlash));
    return kGoOn;
  }

  int Ended(const TWorkflowReport& report, JobOutput& out) {
    if (report.What != TWorkflowReport::State::Failed) return kGoOn;
    if (report.FailedStatus == STATRESOK && !upload_->Assembled())
      out.Error(ImageErrorText(flash_->LastError()));
    if (upload_->ConfigAtRisk()) {
      out.Error(upload_->KeepConfig(
          StartFolder() / kBackupFolder,
          BackupStem(recognise_.Version(), Address().Label(), std::chrono::system_clock::now())));
    }
    return kGoOn;
  }

  TResCfg resCfg_;
  std::unique_ptr<TFlashImages> flash_;
  TRecogniseFlow recognise_;
  std::unique_ptr<TResourcesUpload> upload_;
};

}  // namespace

ExitCode RunResourcesUpload(const ConnectionOptions& c, const ResourcesUploadOptions& o,
                            CommandStreams io) {
  const std::filesystem::path list =
      o.res.empty() ? ResListPath(StartFolder()) : UserFilePath(Utf8ToUtf16(o.res));
  // A list the operator named must be there; without one the built-in resources go alone when
  // the working directory has no list, as in the window.
  std::error_code ec;
  if (!o.res.empty() && !std::filesystem::is_regular_file(list, ec)) {
    io.err << Utf16ToUtf8(FileMessage(kMsgNoFileAccess, Utf8ToUtf16(o.res))) << '\n';
    return kExitUsage;
  }
  TResCfg resCfg;
  ResCfg_Load(resCfg, list);
  return RunOnEachController(
      c, io, StderrIsTerminal(),
      [&resCfg](const ControllerAddress& address, JobOutput output, bool) -> std::unique_ptr<Job> {
        return std::make_unique<ResourcesUploadJob>(address, std::move(output), resCfg);
      });
}

}  // namespace trivane::cli
