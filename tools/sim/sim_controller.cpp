/*
 * Holds the controller's life cycle and its locked accessors. The constructor seeds the shared
 * state from the options. Start opens a wake pipe and the listener and hands them to an accept
 * thread. Stop raises stopping_, wakes every waiter and joins the accept thread and then each
 * connection thread. Getters and setters take mutex_ around state_, faults_ or delays_, and the
 * session threads take the same lock when they decide an answer.
 */
#include "sim/sim_controller.h"

#include "link/fixed_point.h"
#include "sim/identity.h"
#include "sim/image_files.h"

namespace trivane::sim {

// The password is hashed once here. Faults and delays from the options are copied into 256-entry
// tables indexed directly by command code, and every other code keeps its zero value.
SimController::SimController(SimOptions options) : options_(std::move(options)) {
  state_.passHash = HashPassCalc(options_.password);
  state_.identity = MakeIdentity(options_);
  for (const auto& [code, mode] : options_.faults) faults_[code] = mode;
  for (const auto& [code, ms] : options_.delaysMs) delays_[code] = std::chrono::milliseconds(ms);
}

SimController::~SimController() {
  // A controller destroyed while running still joins all its threads before its members go away.
  Stop();
}

bool SimController::Start() {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (running_) return true;
  auto wake = std::make_unique<WakePipe>();
  // Short-circuit: the listener is not opened when the wake pipe failed; either way the new pipe
  // is released and nothing runs.
  if (!wake->Valid() || !listener_.Open(options_.bindAddress, options_.port)) return false;
  {
    std::lock_guard lock(stopMutex_);
    // Reset under stopMutex_ because an earlier Stop left stopping_ true, and sessions read it
    // through WaitUnlessStopping.
    stopping_ = false;
    restarting_ = false;
  }
  restartRequested_ = false;
  wake_ = std::move(wake);
  port_ = listener_.Port();
  // std::thread throws when no thread can be created; the listener is then closed and Start
  // reports failure with running_ still false.
  try {
    acceptThread_ = std::thread([this] {
      try {
        AcceptLoop();
      } catch (...) {
        // Out of memory while accepting: stop taking clients; Stop still cleans up.
      }
    });
  } catch (...) {
    listener_.Close();
    return false;
  }
  // Set last, so Stop, under the same lifecycle lock, only tears down a fully started controller.
  running_ = true;
  return true;
}

void SimController::Stop() {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (!running_) return;
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  // Wakes sessions sleeping out a configured delay so that they return instead of answering.
  stopCv_.notify_all();
  wake_->Wake();
  // Joined before the listener is closed, because Accept keeps waiting on the listening descriptor
  // until it sees the wake-up.
  acceptThread_.join();
  listener_.Close();
  // Shutting a socket down wakes its thread from a blocking read; the descriptor itself is
  // closed only after the thread has been joined, so it can never be reused under it.
  for (auto& c : connections_) ShutdownBoth(c->fd.Get());
  for (auto& c : connections_) c->thread.join();
  connections_.clear();
  wake_.reset();
  {
    std::lock_guard lock(stopMutex_);
    restarting_ = false;  // a restart cut short by the stop is over
  }
  port_ = 0;
  running_ = false;
}

bool SimController::Running() const {
  return running_;
}
std::uint16_t SimController::Port() const {
  return port_;
}

bool SimController::WaitUnlessStopping(std::chrono::milliseconds delay) {
  std::unique_lock lock(stopMutex_);
  // With a predicate, wait_for returns the predicate's value. A Stop 100 ms into a 250 ms delay
  // makes it true, so this returns false at once and the session drops its client; a delay that
  // runs out returns true.
  return !stopCv_.wait_for(lock, delay, [this] { return stopping_; });
}

void SimController::SetFault(std::uint8_t code, FaultMode mode) {
  std::lock_guard lock(mutex_);
  faults_[code] = mode;
}

FaultMode SimController::Fault(std::uint8_t code) const {
  std::lock_guard lock(mutex_);
  return faults_[code];
}

void SimController::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.fill(FaultMode::None);
}

void SimController::SetDelay(std::uint8_t code, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delays_[code] = delay;
}

void SimController::SetPassword(std::u16string_view password) {
  // Hashed before locking, which keeps the time mutex_ is held short.
  const std::uint32_t hash = HashPassCalc(password);
  std::lock_guard lock(mutex_);
  state_.passHash = hash;
}

TTrivaneVersion SimController::Identity() const {
  std::lock_guard lock(mutex_);
  return state_.identity;
}

void SimController::SetIdentity(const TTrivaneVersion& identity) {
  std::lock_guard lock(mutex_);
  state_.identity = identity;
}

void SimController::SetDigitalInput(const TCircName& name, bool on) {
  std::lock_guard lock(mutex_);
  state_.digitalInputs[name] = on;
}

bool SimController::DigitalInput(const TCircName& name) const {
  std::lock_guard lock(mutex_);
  return ValueOrZero(state_.digitalInputs, name);
}

void SimController::SetDigitalOutput(const TCircName& name, bool on) {
  std::lock_guard lock(mutex_);
  state_.digitalOutputs[name] = on;
}

bool SimController::DigitalOutput(const TCircName& name) const {
  std::lock_guard lock(mutex_);
  return ValueOrZero(state_.digitalOutputs, name);
}

void SimController::SetAnalogInput(const TCircName& name, float value) {
  // Goes through the fixed-point conversion so that both setters store the same wire form.
  SetAnalogInputFixed(name, AnalogToFixed(value));
}

void SimController::SetAnalogInputFixed(const TCircName& name, std::int32_t fixed) {
  std::lock_guard lock(mutex_);
  state_.analogInputs[name] = fixed;
}

std::int32_t SimController::AnalogInputFixed(const TCircName& name) const {
  std::lock_guard lock(mutex_);
  return ValueOrZero(state_.analogInputs, name);
}

void SimController::SetAnalogOutput(const TCircName& name, float value) {
  const std::int32_t fixed = AnalogToFixed(value);
  std::lock_guard lock(mutex_);
  state_.analogOutputs[name] = fixed;
}

float SimController::AnalogOutput(const TCircName& name) const {
  return FixedToAnalog(AnalogOutputFixed(name));
}

std::int32_t SimController::AnalogOutputFixed(const TCircName& name) const {
  std::lock_guard lock(mutex_);
  return ValueOrZero(state_.analogOutputs, name);
}

void SimController::SetNumberVariable(std::uint8_t no, std::int32_t value) {
  std::lock_guard lock(mutex_);
  state_.numberVariables[no] = value;
}

std::int32_t SimController::NumberVariable(std::uint8_t no) const {
  std::lock_guard lock(mutex_);
  return state_.numberVariables[no];
}

void SimController::SetTextVariable(std::uint8_t no, std::span<const std::uint8_t> text) {
  // A text longer than one frame's payload is cut to kMaxFramePayload bytes; an empty span stores
  // an empty text.
  const std::size_t n = std::min(text.size(), kMaxFramePayload);
  std::lock_guard lock(mutex_);
  state_.textVariables[no].assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<std::uint8_t> SimController::TextVariable(std::uint8_t no) const {
  std::lock_guard lock(mutex_);
  return state_.textVariables[no];
}

void SimController::SetWebServerOn(bool on) {
  std::lock_guard lock(mutex_);
  state_.webServerOn = on;
}

bool SimController::WebServerOn() const {
  std::lock_guard lock(mutex_);
  return state_.webServerOn;
}

std::uint64_t SimController::RequestCount(std::uint8_t code) const {
  std::lock_guard lock(mutex_);
  return state_.requestCounts[code];
}

std::vector<std::uint8_t> SimController::LastRequest(std::uint8_t code) const {
  std::lock_guard lock(mutex_);
  return state_.lastRequests[code];
}

std::uint64_t SimController::PasswordRefusals() const {
  std::lock_guard lock(mutex_);
  return state_.passwordRefusals;
}

std::uint64_t SimController::Restarts() const {
  std::lock_guard lock(mutex_);
  return state_.restarts;
}

std::uint64_t SimController::UpdateStarts() const {
  std::lock_guard lock(mutex_);
  return state_.updateStarts;
}

std::uint64_t SimController::ConnectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return connectionsAccepted_;
}

std::string SimController::ExpansionModulesText() const {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  // Module 0 is printed as "1". Each byte becomes two digits, high nibble first, so 0x3C gives
  // "3C" and a 166-byte record gives 332 digits.
  for (std::uint8_t module = 0; module < kExpansionModules; ++module) {
    const auto record = ExpansionModule(module);
    if (!record) continue;
    text += std::to_string(module + 1);
    text += ' ';
    for (const std::uint8_t byte : *record) {
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0x0F];
    }
    text += '\n';
  }
  return text;
}

bool SimController::SaveExpansionModules(const std::string& path, std::string& error) const {
  const std::string text = ExpansionModulesText();
  // The text's chars are handed over as bytes and written as the whole file, replacing any earlier
  // one.
  return WriteImageFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                        error);
}

bool SimController::SaveExpansionModules(std::string& error) const {
  // An empty path means no file was named, which succeeds without writing anything.
  return options_.saveModules.empty() || SaveExpansionModules(options_.saveModules, error);
}

}  // namespace trivane::sim
