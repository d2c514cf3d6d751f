/*
 * Drives the jobs of a command. Each Job holds its phases in order: Advance runs local phases
 * inline and starts the next workflow, Poll polls the running workflow, and Show prints each
 * report and, once the workflow ends, runs its onEnd and settles the exit status. A job is done
 * once exit_ holds a value. RunJobs advances every job once, then polls them in turn every 10 ms
 * through one shared engine until none is running, drawing a bar when there is a single job.
 */
#include "cli/job_runner.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "link/utf16.h"

namespace trivane::cli {
namespace {

// A command-line loop polls more often than a window's timer: nobody watches it, and a shell
// script is waiting for it to end.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// Number of characters between the bar's brackets.
constexpr int kBarWidth = 40;

}  // namespace

// beforeLine runs first so that a progress bar is wiped before the text is printed over it.
void JobOutput::Line(std::string_view text) {
  if (beforeLine_) beforeLine_();
  io_.out << prefix_ << text << '\n' << std::flush;
}

void JobOutput::Error(std::string_view text) {
  if (beforeLine_) beforeLine_();
  io_.err << prefix_ << text << '\n' << std::flush;
}

// The UTF-16 overloads convert to UTF-8 and reuse the byte versions.
void JobOutput::Line(std::u16string_view text) {
  Line(std::string_view(Utf16ToUtf8(text)));
}

void JobOutput::Error(std::u16string_view text) {
  Error(std::string_view(Utf16ToUtf8(text)));
}

// An unknown task is checked first and gives 3. With no task failure, the local kind chooses 4, 5
// or 1; otherwise the task status decides (timeout 2, anything else 3).
ExitCode ExitCodeOf(const TWorkflowReport& report) {
  if (report.TaskUnknown) return kExitCommError;
  // A failure of the workflow's own (no task failed) says what kind it was.
  if (report.FailedStatus == STATRESOK) {
    switch (report.LocalFailure) {
      case TWorkflowReport::Local::Coding:
        return kExitCodingError;
      case TWorkflowReport::Local::Refused:
        return kExitRefused;
      case TWorkflowReport::Local::Other:
        return kExitUsage;
    }
  }
  return ExitCodeFor(report.FailedStatus);
}

Job::Job(ControllerAddress address, JobOutput output)
    : address_(std::move(address)), output_(std::move(output)) {}

void Job::AddFlow(std::function<TWorkflow&()> flow, Start start, OnEnd onEnd, bool always) {
  phases_.push_back({std::move(flow), std::move(start), std::move(onEnd), always, {}});
}

// A phase counts as local exactly when its local function is set.
void Job::AddLocal(std::function<int(JobOutput& out)> work) {
  phases_.push_back({{}, {}, {}, false, std::move(work)});
}

// Clearing both pointers makes later Poll calls return at once and stops the Advance loop.
void Job::Finish(int exit) {
  exit_ = exit;
  running_ = nullptr;
  current_ = nullptr;
}

void Job::Advance(TCommTask& engine) {
  while (!Done() && running_ == nullptr) {
    if (next_ == phases_.size()) {
      Finish(kExitOk);
      return;
    }
    // next_ moves on before the phase runs, so no phase runs twice; current_ points into phases_,
    // so phases must not be added while the job runs.
    const Phase& phase = phases_[next_++];
    if (phase.local) {
      const int exit = phase.local(output_);
      if (exit != kGoOn) Finish(exit);
      continue;
    }
    current_ = &phase;
    const ControllerAddress address = address_;
    // The workflow is looked up only after start has returned, since it may not exist before.
    const TWorkflowReport report = phase.start(engine, [address] { return address.Connection(); });
    running_ = &phase.flow();
    // The engine is shared by every job; a job whose controller restarts goes on with an engine
    // of its own, so no other job loses its connection.
    running_->SetEngineRenewal([this]() -> TCommTask& {
      ownEngine_ = std::make_unique<TCommTask>();
      return *ownEngine_;
    });
    // If the start report has already ended, Show clears running_, and the loop goes on to the
    // next phase.
    Show(report);
  }
}

void Job::Poll(TCommTask& engine) {
  if (running_ == nullptr) return;
  // A step without a task is a wait: it is polled once its time has passed, as a window's
  // timer with that interval fires once.
  if (running_->Running()) {
    const TWorkflow::TStep& step = running_->StepAt(running_->CurrentStep());
    if (!step.Queue && std::chrono::steady_clock::now() - stepStarted_ <
                           std::chrono::milliseconds(step.IntervalMs)) {
      return;
    }
  }
  if (Show(running_->Poll())) Advance(engine);
}

bool Job::Show(const TWorkflowReport& report) {
  // The step's start time feeds the wait check in Poll.
  if (report.StepChanged) stepStarted_ = std::chrono::steady_clock::now();
  // A report without progress or maximum leaves the last values in place.
  if (report.Maximum) maximum_ = *report.Maximum;
  if (report.Progress) progress_ = *report.Progress;
  const bool failed = report.What == TWorkflowReport::State::Failed;
  // The last message of a failure always goes to standard error, even when quiet. Other messages
  // go to standard error with messagesToErr_, to standard output otherwise, and nowhere when
  // quiet.
  for (std::size_t k = 0; k < report.Messages.size(); ++k) {
    // The last message of a failure says why: it goes where errors go.
    const bool why = failed && k + 1 == report.Messages.size();
    if (why || (messagesToErr_ && !quiet_)) {
      output_.Error(report.Messages[k]);
    } else if (!quiet_) {
      output_.Line(report.Messages[k]);
    }
  }
  // Returns false after Finish so that Poll does not call Advance on a finished job.
  if (report.TaskUnknown) {
    // Cannot happen for an identifier just issued, but a shell command must never hang.
    output_.Error(FailureMessage(statResUnkn, TStepKind::Read));
    Finish(kExitCommError);
    return false;
  }
  if (!report.Ended()) return false;
  const Phase* phase = current_;
  running_ = nullptr;
  current_ = nullptr;
  int exit = kGoOn;
  // onEnd runs on success, or on failure only with `always`; a status it returns wins. A failure
  // left at kGoOn takes ExitCodeOf, while a success left at kGoOn lets Advance start the next
  // phase.
  if (phase->onEnd && (!failed || phase->always)) exit = phase->onEnd(report, output_);
  if (failed && exit == kGoOn) exit = ExitCodeOf(report);
  if (exit != kGoOn) Finish(exit);
  return true;
}

JobOutput JobConsole::OutputFor(const ControllerAddress& address, bool several) {
  // The lambda captures the console, so the console must outlive every output it hands out.
  return JobOutput(io_, several ? address.Label() + ": " : std::string(), [this] { ClearBar(); });
}

void JobConsole::DrawBar(std::int32_t progress, std::int32_t maximum) {
  // Nothing is drawn with progress off or a maximum of zero or less. The product is taken in 64
  // bits and clamped: 30 of 120 gives 25%, that is 10 of 40 cells, and it is redrawn only when the
  // percentage changes.
  if (!showProgress_ || maximum <= 0) return;
  const int percent =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{progress} * 100 / maximum, 0, 100));
  if (percent == drawn_) return;
  const int filled = percent * kBarWidth / 100;
  io_.err << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
          << percent << "%\x1b[K" << std::flush;
  drawn_ = percent;
}

void JobConsole::ClearBar() {
  // drawn_ at -1 means no bar is on the screen.
  if (drawn_ < 0) return;
  io_.err << "\r\x1b[K" << std::flush;
  drawn_ = -1;
}

ExitCode RunJobs(std::vector<std::unique_ptr<Job>>& jobs, JobConsole& console) {
  TCommTask engine;
  // Each job starts its first workflow before the poll loop begins.
  for (auto& job : jobs) job->Advance(engine);
  // A bar is drawn only when there is a single job.
  const bool bar = jobs.size() == 1;
  for (;;) {
    bool running = false;
    for (auto& job : jobs) {
      if (job->Done()) continue;
      job->Poll(engine);
      running = running || !job->Done();
    }
    if (bar && jobs.front()->Running() != nullptr) {
      console.DrawBar(jobs.front()->Progress(), jobs.front()->Maximum());
    }
    if (!running) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  console.ClearBar();
  ExitCode worst = kExitOk;
  // The numerically highest status wins: 2 and 6 give 6.
  for (const auto& job : jobs) worst = std::max(worst, job->Exit());
  // A summary line per controller is printed only when there are several.
  if (jobs.size() > 1) {
    for (const auto& job : jobs) {
      console.io().out << job->Address().Label() << ": "
                       << (job->Exit() == kExitOk
                               ? std::string("OK")
                               : "błąd (kod " + std::to_string(job->Exit()) + ")")
                       << '\n';
    }
  }
  return worst;
}

ExitCode RunOnEachController(const ConnectionOptions& c, CommandStreams io, bool showProgress,
                             const MakeJob& make) {
  std::vector<ControllerAddress> controllers;
  std::string error;
  // A malformed address or an unreadable hosts file is a usage error, and no job is made.
  if (!ControllersOf(c, controllers, error)) {
    io.err << error << '\n';
    return kExitUsage;
  }
  JobConsole console(io, showProgress);
  const bool several = controllers.size() > 1;
  std::vector<std::unique_ptr<Job>> jobs;
  for (const ControllerAddress& address : controllers) {
    jobs.push_back(make(address, console.OutputFor(address, several), several));
  }
  return RunJobs(jobs, console);
}

}  // namespace trivane::cli
