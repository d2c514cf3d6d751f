#pragma once

// The simulator's side of a pseudo-terminal pair, with the line rate imposed on both
// directions: a host byte counts as arrived only after its 12 bit times, and an answer leaves
// only after 11 bit times per byte, so timings measured on a pty mean what they would on a cable.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

namespace trivane::bootsim {

class PtyLine {
 public:
  PtyLine() = default;
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // Opens the pair in raw mode and keeps a slave descriptor open.
  bool Open(bool pacing, std::uint32_t baud);
  void Close();
  const std::string& SlavePath() const { return slavePath_; }

  enum class Status { Byte, TimedOut, Stopped };
  // Waits up to timeoutMs (negative: without limit) for one host byte.
  Status ReadByte(std::uint8_t& byte, int timeoutMs);
  bool ReadBytes(std::uint8_t* out, std::size_t count, int timeoutMs);
  void Write(const std::uint8_t* data, std::size_t count);
  // Wakes a waiting ReadByte with Stopped; callable from another thread.
  void RequestStop();

  std::uint64_t BytesFromHost() const { return bytesFromHost_; }
  std::uint64_t BytesToHost() const { return bytesToHost_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    std::uint8_t Byte;
    Clock::time_point Arrival;
  };
  bool Fill(int timeoutMs);  // false on time-out or stop

  int master_ = -1;
  int slave_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::string slavePath_;
  bool pacing_ = false;
  Clock::duration hostByteTime_{};
  Clock::duration chipByteTime_{};
  Clock::time_point lastArrival_{};
  Clock::time_point txFree_{};
  std::deque<Pending> pending_;
  bool stopped_ = false;
  std::atomic<std::uint64_t> bytesFromHost_ = 0;  // read by the owner's thread
  std::atomic<std::uint64_t> bytesToHost_ = 0;
};

}  // namespace trivane::bootsim
