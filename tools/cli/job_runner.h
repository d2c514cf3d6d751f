#pragma once

// Runs the workflows of a command for one controller or for several at once. Each controller
// has a job: its workflows one after another, with the local work of the command between them.
// All jobs share one engine (one worker per controller) and are polled from this thread in
// turn, as a window's timers poll its workflow; every message a workflow writes is printed as a
// line, prefixed with the controller when there are several.

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"
#include "workflow/workflow.h"

namespace trivane::cli {

// Where a job prints: standard output for what a workflow says, standard error for failures.
class JobOutput {
 public:
  // `beforeLine` runs before each line, e.g. to take a progress bar off the terminal.
  JobOutput(CommandStreams io, std::string prefix, std::function<void()> beforeLine = {})
      : io_(io), prefix_(std::move(prefix)), beforeLine_(std::move(beforeLine)) {}
  void Line(std::string_view text);
  void Error(std::string_view text);
  void Line(std::u16string_view text);
  void Error(std::u16string_view text);
  std::ostream& out() { return io_.out; }

 private:
  CommandStreams io_;
  std::string prefix_;
  std::function<void()> beforeLine_;
};

// What comes after a workflow (or a local phase) of a job.
inline constexpr int kGoOn = -1;

class Job {
 public:
  using Start =
      std::function<TWorkflowReport(TCommTask& engine, TWorkflow::TConnectionSource connection)>;
  // After the workflow ended: kGoOn for the next phase, or the job's exit status. It runs only
  // when the workflow succeeded, unless `always` is set.
  using OnEnd = std::function<int(const TWorkflowReport& report, JobOutput& out)>;

  Job(ControllerAddress address, JobOutput output);
  virtual ~Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // A workflow of the job, found through `flow` once `start` has started it (a workflow may be
  // made only when an earlier phase has told what it needs). Its failure ends the job with the
  // exit status of the failure.
  void AddFlow(std::function<TWorkflow&()> flow, Start start, OnEnd onEnd = {},
               bool always = false);
  // Local work between workflows.
  void AddLocal(std::function<int(JobOutput& out)> work);

  // The workflows' own messages are not printed, only the message of a failure.
  void PrintOnlyFailures() { quiet_ = true; }
  // The workflows' messages go to standard error, leaving standard output to the results.
  void PrintMessagesAsErrors() { messagesToErr_ = true; }

  const ControllerAddress& Address() const { return address_; }
  JobOutput& Output() { return output_; }

  bool Done() const { return exit_.has_value(); }
  ExitCode Exit() const { return static_cast<ExitCode>(exit_.value_or(kExitOk)); }
  // The workflow now running, for the progress bar.
  TWorkflow* Running() const { return running_; }

  // Starts phases until one waits for the controller, or the job ends.
  void Advance(TCommTask& engine);
  // One poll of the running workflow (then Advance when it ended).
  void Poll(TCommTask& engine);
  // The last progress report seen, for the progress bar.
  std::int32_t Progress() const { return progress_; }
  std::int32_t Maximum() const { return maximum_; }

 private:
  struct Phase {
    std::function<TWorkflow&()> flow;
    Start start;
    OnEnd onEnd;
    bool always = false;
    std::function<int(JobOutput& out)> local;
  };
  // Prints a report; true when its workflow ended, and then the job moves on.
  bool Show(const TWorkflowReport& report);
  void Finish(int exit);

  ControllerAddress address_;
  JobOutput output_;
  std::vector<Phase> phases_;
  std::size_t next_ = 0;
  TWorkflow* running_ = nullptr;
  const Phase* current_ = nullptr;
  std::optional<int> exit_;
  bool quiet_ = false;
  bool messagesToErr_ = false;
  std::chrono::steady_clock::time_point stepStarted_;
  // Made when a workflow of the job asks for a fresh engine.
  std::unique_ptr<TCommTask> ownEngine_;
  std::int32_t progress_ = 0;
  std::int32_t maximum_ = 0;
};

// Where a command's jobs print; made once per command so that one progress bar is shared.
class JobConsole {
 public:
  JobConsole(CommandStreams io, bool showProgress) : io_(io), showProgress_(showProgress) {}
  // The output of a job for `address`; prefixed when the command has several controllers.
  JobOutput OutputFor(const ControllerAddress& address, bool several);
  CommandStreams io() const { return io_; }
  bool ShowProgress() const { return showProgress_; }
  void DrawBar(std::int32_t progress, std::int32_t maximum);
  void ClearBar();

 private:
  CommandStreams io_;
  bool showProgress_;
  int drawn_ = -1;
};

// Runs every job to its end through one engine. With one job, and a terminal, a progress bar on
// standard error follows the workflow's bar. With several, a summary line per controller ends
// the output. The result is the worst (highest) exit status.
ExitCode RunJobs(std::vector<std::unique_ptr<Job>>& jobs, JobConsole& console);

// One job per controller that the options name, run together; the output of each is prefixed
// when there are several. A usage error (a malformed address, an unreadable hosts file) is 1.
using MakeJob = std::function<std::unique_ptr<Job>(const ControllerAddress& address,
                                                   JobOutput output, bool several)>;
ExitCode RunOnEachController(const ConnectionOptions& c, CommandStreams io, bool showProgress,
                             const MakeJob& make);

// The exit status of a workflow that ended failed.
ExitCode ExitCodeOf(const TWorkflowReport& report);

}  // namespace trivane::cli
