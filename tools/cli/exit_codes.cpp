#include "cli/task_runner.h"

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace trivane::cli {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr int kBarWidth = 40;
}  // namespace

ExitCode ExitCodeFor(TStatus status) {
  switch (status) {
    case STATRESOK:
      return kExitOk;
    case statResTimeOut:
      return kExitNoAnswer;
    default:
      return kExitCommError;
  }
}

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

TaskRunner::TaskRunner(TCommTask& engine, std::ostream& err, bool showProgress)
    : engine_(engine), err_(err), showProgress_(showProgress) {}

TStatus TaskRunner::Wait(std::int32_t id, const TaskResultRefs& refs, std::string_view label) {
  std::uint8_t progress = 0;
  TaskResultRefs polled = refs;
  polled.Progres = &progress;
  int drawn = -1;
  for (;;) {
    const TStatus status = engine_.GetTaskStatus(id, polled);
    if (refs.Progres) *refs.Progres = progress;
    const bool final = IsFinalStatus(status);
    // A task the engine does not know would be waited for forever; it cannot happen for an
    // identifier just issued, but a command-line program must never hang.
    if (status == statFree) return statResUnkn;
    if (showProgress_ && !label.empty() && (status == statProgress || drawn >= 0)) {
      const int shown = status == STATRESOK ? 100 : progress;
      if (shown != drawn) {
        const int filled = shown * kBarWidth / 100;
        err_ << '\r' << label << " [" << std::string(filled, '#')
             << std::string(kBarWidth - filled, ' ') << "] " << shown << '%' << std::flush;
        drawn = shown;
      }
    }
    if (final) {
      if (drawn >= 0) err_ << '\n';
      return status;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace trivane::cli
