#pragma once

// What an exchange needs of its connection to a controller. The worker owns one; tests can
// substitute an in-memory transport.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trivane {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kReadTimeoutMs = 5000;

class Transport {
 public:
  virtual ~Transport() = default;

  // Opens the connection unless it is open; false when it cannot be opened within the time-out.
  virtual bool Connect() = 0;
  virtual bool Connected() const = 0;
  virtual void Disconnect() = 0;
  // Sends every byte or fails.
  virtual bool SendAll(std::span<const std::uint8_t> data) = 0;
  // Appends exactly `count` bytes to `out`, or fails when the peer closes or stays silent for
  // the read time-out. On failure `out` may hold some of the bytes.
  virtual bool ReadExactly(std::size_t count, std::vector<std::uint8_t>& out) = 0;
  // Called from another thread when the owner goes: a connect, send or read under way fails at
  // once, and so does every later one, so the worker need not wait out its time-outs.
  virtual void Interrupt() {}
};

}  // namespace trivane
