/*
 * A test double for Transport that keeps all of its state in a shared FakeLine, so a test can look
 * at the connection while other code owns the transport. SendAll records each request and, when a
 * responder is set, appends that responder's answer to the pending bytes. ReadExactly then
 * consumes those bytes in order, waiting on the condition variable for up to readTimeout. Connect
 * and Disconnect flip the connected flag and count real transitions. Every access takes the line's
 * mutex.
 */
#pragma once

// In-memory controller connection for engine tests: a responder turns each request into the
// bytes the "controller" sends back. Shared state lives behind a handle so the test can inspect
// it while the worker owns the transport.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/transport.h"

namespace trivane::testing {

// Every field is guarded by mutex. SendAll notifies changed after each accepted request, so a
// ReadExactly that is waiting checks pending again.
struct FakeLine {
  using Responder = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

  std::mutex mutex;
  std::condition_variable changed;
  // Maps one request to its answer bytes. An empty answer leaves nothing pending, so the next read
  // runs into readTimeout.
  Responder responder;
  bool refuseConnect = false;
  bool connected = false;
  int connects = 0;
  int disconnects = 0;
  std::vector<std::vector<std::uint8_t>> requests;
  std::vector<std::uint8_t> pending;  // answer bytes not yet read
  std::chrono::milliseconds readTimeout{200};
  bool releaseReads = false;  // lets a blocked read fail at once

  std::size_t RequestCount() {
    std::lock_guard g(mutex);
    return requests.size();
  }
};

class FakeTransport final : public Transport {
 public:
  explicit FakeTransport(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}

  // Idempotent: a second Connect while connected succeeds without counting. refuseConnect only
  // blocks a line that is not yet connected.
  bool Connect() override {
    std::lock_guard g(line_->mutex);
    if (line_->connected) return true;
    if (line_->refuseConnect) return false;
    line_->connected = true;
    ++line_->connects;
    return true;
  }
  bool Connected() const override {
    std::lock_guard g(line_->mutex);
    return line_->connected;
  }
  // Only a real transition is counted. Unread answer bytes are dropped so that a reconnected line
  // does not hand out a stale answer.
  void Disconnect() override {
    std::lock_guard g(line_->mutex);
    if (line_->connected) ++line_->disconnects;
    line_->connected = false;
    line_->pending.clear();
  }
  // On a closed line the request is neither recorded nor answered.
  bool SendAll(std::span<const std::uint8_t> data) override {
    std::vector<std::uint8_t> request(data.begin(), data.end());
    std::unique_lock g(line_->mutex);
    if (!line_->connected) return false;
    line_->requests.push_back(request);
    if (line_->responder) {
      // The responder is copied and called with the mutex released, so it may lock the line
      // itself, for example through RequestCount, without deadlocking.
      auto responder = line_->responder;
      g.unlock();
      auto answer = responder(request);
      g.lock();
      line_->pending.insert(line_->pending.end(), answer.begin(), answer.end());
    }
    line_->changed.notify_all();
    return true;
  }
  // Appends to out rather than replacing it. It succeeds only once count bytes are pending.
  // releaseReads or the time-out ends the wait with a failure, and any partial bytes stay pending.
  bool ReadExactly(std::size_t count, std::vector<std::uint8_t>& out) override {
    std::unique_lock g(line_->mutex);
    const bool arrived = line_->changed.wait_for(g, line_->readTimeout, [&] {
      return line_->pending.size() >= count || line_->releaseReads;
    });
    if (!arrived || line_->pending.size() < count) return false;
    out.insert(out.end(), line_->pending.begin(), line_->pending.begin() + count);
    line_->pending.erase(line_->pending.begin(), line_->pending.begin() + count);
    return true;
  }

 private:
  std::shared_ptr<FakeLine> line_;
};

}  // namespace trivane::testing
