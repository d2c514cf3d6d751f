#pragma once

// A simulated controller on a TCP port: it answers the short commands with the frames a
// controller sends, checks the password hash of every request, keeps circuits, variables and
// the web server flag, and can be told to misbehave per command code. Every public method is
// thread-safe; tests set state and read what clients did through them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/checksum.h"
#include "link/version_record.h"
#include "sim/answer_shaping.h"
#include "sim/command_table.h"
#include "sim/controller_state.h"
#include "sim/fault_mode.h"
#include "sim/listener.h"
#include "sim/sim_options.h"
#include "sim/socket_io.h"

namespace trivane::sim {

class SimController {
 public:
  explicit SimController(SimOptions options = {});
  ~SimController();
  SimController(const SimController&) = delete;
  SimController& operator=(const SimController&) = delete;

  // Listens on a background thread; false when the address cannot be bound. Connections are
  // served each on its own thread. Starting a running controller does nothing and succeeds.
  bool Start();
  // Closes the listener and every connection and waits for all threads. The state is kept, so
  // the controller can be started again.
  void Stop();
  bool Running() const;
  // The bound port while running (the ephemeral one when the options asked for port 0).
  std::uint16_t Port() const;

  // Faults and delays, by command code, in force until changed.
  void SetFault(std::uint8_t code, FaultMode mode);
  FaultMode Fault(std::uint8_t code) const;
  void ClearFaults();
  void SetDelay(std::uint8_t code, std::chrono::milliseconds delay);

  void SetPassword(std::u16string_view password);
  TTrivaneVersion Identity() const;
  void SetIdentity(const TTrivaneVersion& identity);

  // Circuits by their 8-byte name (CircNameCalc). Names never set read as off / 0.
  void SetDigitalInput(const TCircName& name, bool on);
  bool DigitalInput(const TCircName& name) const;
  void SetDigitalOutput(const TCircName& name, bool on);
  bool DigitalOutput(const TCircName& name) const;
  // Analog circuits hold the fixed-point value that travels on the wire (value x 10000).
  void SetAnalogInput(const TCircName& name, float value);
  void SetAnalogInputFixed(const TCircName& name, std::int32_t fixed);
  std::int32_t AnalogInputFixed(const TCircName& name) const;
  void SetAnalogOutput(const TCircName& name, float value);
  float AnalogOutput(const TCircName& name) const;
  std::int32_t AnalogOutputFixed(const TCircName& name) const;

  void SetNumberVariable(std::uint8_t no, std::int32_t value);
  std::int32_t NumberVariable(std::uint8_t no) const;
  // Unlike a text set over the wire, this keeps up to 65535 bytes, 0 bytes included, so a
  // client can be sent a text longer than it can hold.
  void SetTextVariable(std::uint8_t no, std::span<const std::uint8_t> text);
  std::vector<std::uint8_t> TextVariable(std::uint8_t no) const;

  void SetWebServerOn(bool on);
  bool WebServerOn() const;

  // What clients did.
  std::uint64_t RequestCount(std::uint8_t code) const;  // well-formed requests, any password
  std::vector<std::uint8_t> LastRequest(std::uint8_t code) const;  // whole frame, or empty
  std::uint64_t PasswordRefusals() const;
  std::uint64_t Restarts() const;      // restart commands carried out
  std::uint64_t UpdateStarts() const;  // update commands carried out
  std::uint64_t ConnectionsAccepted() const;

 private:
  struct Connection {
    UniqueFd fd;
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  struct Decision {
    WireAction action;
    std::chrono::milliseconds delay{0};
  };

  void AcceptLoop();
  void ReapFinished();
  void ServeConnection(Connection& connection);
  Decision Decide(const Request& request, std::span<const std::uint8_t> frame);
  bool WaitUnlessStopping(std::chrono::milliseconds delay);

  const SimOptions options_;
  const CommandTable table_;

  // Controller state, faults and delays.
  mutable std::mutex mutex_;
  ControllerState state_;
  std::array<FaultMode, 256> faults_{};
  std::array<std::chrono::milliseconds, 256> delays_{};
  std::uint64_t connectionsAccepted_ = 0;

  // Server side. `lifecycleMutex_` serialises Start and Stop. The connection list belongs to
  // the accept thread while it runs and to Stop once it has been joined, so it needs no lock.
  std::mutex lifecycleMutex_;
  Listener listener_;
  std::unique_ptr<WakePipe> wake_;
  std::thread acceptThread_;
  std::atomic<bool> running_{false};
  std::atomic<std::uint16_t> port_{0};
  std::list<std::unique_ptr<Connection>> connections_;
  std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;  // guarded by stopMutex_
};

}  // namespace trivane::sim
