#pragma once

// A simulated controller on a TCP port: it answers every command with the frames a controller
// sends, checks the password hash of every request, keeps circuits, variables, the web server
// flag, its memory areas, expansion module records and terminal groups, restarts after the
// update command, and can be told to misbehave per command code. Every public method is
// thread-safe; tests set state and read what clients did through them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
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
#include "sim/image_kind.h"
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

  // Images in the memory areas (ImageKind tells where each lies). A setter takes exactly the
  // image's size and returns false, changing nothing, for any other.
  std::vector<std::uint8_t> Image(ImageKind kind) const;
  bool SetImage(ImageKind kind, std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> KVAConfigImage() const { return Image(ImageKind::KVAConfig); }
  std::vector<std::uint8_t> KVATextImage() const { return Image(ImageKind::KVAText); }
  std::vector<std::uint8_t> KVBConfigImage() const { return Image(ImageKind::KVBConfig); }
  std::vector<std::uint8_t> KVBVarsImage() const { return Image(ImageKind::KVBVars); }
  std::vector<std::uint8_t> FlashArea() const { return Image(ImageKind::Flash); }
  bool SetKVAConfigImage(std::span<const std::uint8_t> b) {
    return SetImage(ImageKind::KVAConfig, b);
  }
  bool SetKVATextImage(std::span<const std::uint8_t> b) { return SetImage(ImageKind::KVAText, b); }
  bool SetKVBConfigImage(std::span<const std::uint8_t> b) {
    return SetImage(ImageKind::KVBConfig, b);
  }
  bool SetKVBVarsImage(std::span<const std::uint8_t> b) { return SetImage(ImageKind::KVBVars, b); }
  bool SetFlashArea(std::span<const std::uint8_t> b) { return SetImage(ImageKind::Flash, b); }

  // The image files named in the options. Loading stops at the first file that cannot be read
  // or has the wrong size, with a message in `error`; images loaded before it stay loaded.
  bool LoadImages(std::string& error);
  bool SaveImages(std::string& error) const;

  // The last record written to a module (0 to 3; higher numbers wrap), empty before any.
  std::optional<std::array<std::uint8_t, kExm16Size>> ExpansionModule(std::uint8_t module) const;
  // The records as text: a line "N HEX" for each module written, N = 1 to 4 in order, HEX the
  // 166 bytes as 332 upper-case hexadecimal digits; nothing for a module never written.
  std::string ExpansionModulesText() const;
  // Writes that text as the whole file `path`; false, with a message in `error`, on failure.
  bool SaveExpansionModules(const std::string& path, std::string& error) const;
  // The same to the file named in the options; does nothing and succeeds when none is named.
  bool SaveExpansionModules(std::string& error) const;
  // Terminal groups 0 to 7 (higher numbers wrap).
  TerminalGroup TerminalGroupState(std::uint8_t group) const;
  void SetTerminalGroup(std::uint8_t group, const TerminalGroup& state);

  // What clients did.
  std::uint64_t RequestCount(std::uint8_t code) const;  // well-formed requests, any password
  std::vector<std::uint8_t> LastRequest(std::uint8_t code) const;  // whole frame, or empty
  std::uint64_t PasswordRefusals() const;
  std::uint64_t Restarts() const;      // restart commands carried out
  std::uint64_t UpdateStarts() const;  // update commands carried out
  std::uint64_t ConnectionsAccepted() const;
  std::uint64_t Prepares() const;  // settings read preparations answered
  std::uint64_t Finishes() const;  // settings write finishes answered
  // Every well-formed request in order of arrival, the latest kRequestLogCapacity of them.
  std::vector<LoggedRequest> RequestLog() const;
  void ClearRequestLog();
  // True from the moment the update command has taken the listener down until it is back.
  bool RestartingAfterUpdate() const;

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
  // The controller's restart after an update, on the accept thread; false when stopped.
  bool RestartAfterUpdate();
  // A connection that carried out the update waits for the listener to be down before it
  // closes, so a client that sees the close cannot slip back in.
  void AwaitRestart();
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
  mutable std::mutex stopMutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;            // guarded by stopMutex_
  bool restarting_ = false;          // guarded by stopMutex_: the listener is down after an update
  std::uint64_t listenerDowns_ = 0;  // guarded by stopMutex_: restarts begun
  std::atomic<bool> restartRequested_{false};
};

}  // namespace trivane::sim
