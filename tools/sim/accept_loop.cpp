// The accept thread of the simulated controller: takes clients, starts a thread for each, and
// carries out the restart that follows the update command.

#include "sim/identity.h"
#include "sim/sim_controller.h"

namespace trivane::sim {

namespace {

// More simultaneous clients than any test or demo needs; beyond it new ones are turned away
// so a flood of connections cannot exhaust threads.
constexpr std::size_t kMaxConnections = 64;

// How often a restarting controller tries again to take back a port someone else holds.
constexpr std::chrono::milliseconds kRebindRetry{50};

}  // namespace

void SimController::AcceptLoop() {
  for (;;) {
    UniqueFd client = listener_.Accept(wake_->ReadFd());
    {
      std::lock_guard lock(stopMutex_);
      if (stopping_) return;
    }
    ReapFinished();
    if (restartRequested_.exchange(false)) {
      if (!RestartAfterUpdate()) return;
      continue;  // a client taken just now belongs to the controller before its restart
    }
    if (!client.Valid()) {
      // A transient failure such as running out of descriptors: try again shortly.
      WaitUnlessStopping(std::chrono::milliseconds(10));
      continue;
    }
    if (connections_.size() >= kMaxConnections) continue;  // `client` closes here
    {
      std::lock_guard lock(mutex_);
      ++connectionsAccepted_;
    }
    connections_.push_back(std::make_unique<Connection>());
    Connection& c = *connections_.back();
    c.fd = std::move(client);
    try {
      c.thread = std::thread([this, &c] {
        try {
          ServeConnection(c);
        } catch (...) {
          // Out of memory while serving one client ends that client only.
        }
        ShutdownBoth(c.fd.Get());
        c.finished = true;
      });
    } catch (...) {
      connections_.pop_back();  // no thread for it: the connection closes here
    }
  }
}

void SimController::ReapFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SimController::RestartAfterUpdate() {
  // A controller taking new firmware is gone from the network: new connections are refused
  // and the ones it had are dropped. Their threads end by themselves and are reaped later.
  listener_.Close();
  {
    std::lock_guard lock(stopMutex_);
    restarting_ = true;
    ++listenerDowns_;
  }
  stopCv_.notify_all();
  for (auto& c : connections_) ShutdownBoth(c->fd.Get());
  wake_->Drain();

  if (!WaitUnlessStopping(std::chrono::milliseconds(options_.restartMs))) return false;
  if (!options_.versionAfterUpdate.empty()) {
    std::lock_guard lock(mutex_);
    SetVersionText(state_.identity, options_.versionAfterUpdate);
  }
  // The same port as before, also when it was picked by the system at the start.
  while (!listener_.Open(options_.bindAddress, port_)) {
    if (!WaitUnlessStopping(kRebindRetry)) return false;
  }
  std::lock_guard lock(stopMutex_);
  restarting_ = false;
  return true;
}

void SimController::AwaitRestart() {
  std::unique_lock lock(stopMutex_);
  const std::uint64_t before = listenerDowns_;
  restartRequested_ = true;
  wake_->Wake();
  // Bounded, in case the accept thread has gone: the close then merely comes a little later.
  stopCv_.wait_for(lock, std::chrono::seconds(2),
                   [&] { return listenerDowns_ != before || stopping_; });
}

bool SimController::RestartingAfterUpdate() const {
  std::lock_guard lock(stopMutex_);
  return restarting_;
}

}  // namespace trivane::sim
