#include <pthread.h>

#include <csignal>
#include <ctime>

#include "console/stop_request.h"

namespace trivane::console {

namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// The mask before the first TStopRequest of the thread; the objects do not nest.
thread_local sigset_t previousMask;

}  // namespace

TStopRequest::TStopRequest() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
}

TStopRequest::~TStopRequest() {
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

bool TStopRequest::Wait(long waitMs) {
  const sigset_t signals = StopSignals();
  const timespec wait{waitMs / 1000, (waitMs % 1000) * 1000 * 1000};
  return sigtimedwait(&signals, nullptr, &wait) >= 0;
}

}  // namespace trivane::console
