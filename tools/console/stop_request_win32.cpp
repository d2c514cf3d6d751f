#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "console/stop_request.h"

namespace trivane::console {

namespace {

std::mutex stopLock;
std::condition_variable stopAsked;
bool stopped = false;

// Runs on a thread of its own that Windows starts for the console event; TRUE keeps the
// default handler, which would end the process, from running.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      std::lock_guard guard(stopLock);
      stopped = true;
      stopAsked.notify_all();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

TStopRequest::TStopRequest() {
  {
    std::lock_guard guard(stopLock);
    stopped = false;
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TStopRequest::~TStopRequest() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

bool TStopRequest::Wait(long waitMs) {
  std::unique_lock lock(stopLock);
  return stopAsked.wait_for(lock, std::chrono::milliseconds(waitMs), [] { return stopped; });
}

}  // namespace trivane::console
