#pragma once

// The operator's request to stop a long-running program or command: SIGINT or SIGTERM on
// POSIX; Ctrl+C, Ctrl+Break or a closed console on Windows.

namespace trivane::console {

// While one exists, a stop request is held for Wait instead of ending the process. Made and
// waited on from one thread; on POSIX it blocks the signals in that thread, which the threads
// started meanwhile inherit.
class TStopRequest {
 public:
  TStopRequest();
  ~TStopRequest();
  TStopRequest(const TStopRequest&) = delete;
  TStopRequest& operator=(const TStopRequest&) = delete;

  // True when a stop was requested before waitMs passed.
  bool Wait(long waitMs);
};

}  // namespace trivane::console
