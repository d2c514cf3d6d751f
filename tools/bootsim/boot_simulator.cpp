/*
 * Wraps a bootloader session behind a thread-safe handle. Impl holds all state. Start opens the
 * line, records the slave path and runs a BootSession on its own thread over references into Impl.
 * Every accessor that touches state the session changes takes the same mutex the session uses.
 * Stop asks the line to stop, joins the thread and closes the line.
 */
#include "bootsim/boot_simulator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "bootsim/boot_session.h"
#include "bootsim/chip_memory.h"
#include "bootsim/pty_line.h"

namespace trivane::bootsim {

// The session holds references into these fields, so Impl must outlive the server thread; the
// destructor's Stop joins it first.
struct BootSimulator::Impl {
  explicit Impl(const BootSimOptions& o)
      : options(o), memory(o.ProductId, o.FlashSize, o.ReadoutProtected) {}

  BootSimOptions options;
  mutable std::mutex lock;
  ChipMemory memory;
  BootSimFaults faults;
  std::uint32_t restarts = 0;
  PtyLine line;
  std::thread server;
  std::string slavePath;
};

BootSimulator::BootSimulator(BootSimOptions options) : impl_(std::make_unique<Impl>(options)) {}

BootSimulator::~BootSimulator() {
  Stop();
}

bool BootSimulator::Start() {
  // Stopping first means a second Start joins the previous thread before reusing the line.
  Stop();
  if (!impl_->line.Open(impl_->options.Pacing, impl_->options.LineBaud)) return false;
  {
    std::lock_guard guard(impl_->lock);
    impl_->slavePath = impl_->line.SlavePath();
  }
  impl_->server = std::thread([this] {
    BootSession session(impl_->options, impl_->line, impl_->memory, impl_->lock, impl_->faults,
                        impl_->restarts);
    session.Run();
  });
  return true;
}

void BootSimulator::Stop() {
  // The stop request is what makes the session's blocking read return, so the join can complete.
  if (impl_->server.joinable()) {
    impl_->line.RequestStop();
    impl_->server.join();
  }
  impl_->line.Close();
}

std::string BootSimulator::SlavePath() const {
  std::lock_guard guard(impl_->lock);
  return impl_->slavePath;
}

void BootSimulator::SetFaults(const BootSimFaults& faults) {
  std::lock_guard guard(impl_->lock);
  impl_->faults = faults;
}

std::vector<std::uint8_t> BootSimulator::Flash() const {
  std::lock_guard guard(impl_->lock);
  return impl_->memory.Flash();
}

void BootSimulator::SetFlash(std::uint32_t offset, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard guard(impl_->lock);
  auto& flash = impl_->memory.Flash();
  if (offset >= flash.size()) return;
  // The copy is clipped to flash; e.g. with 1 MiB of flash, offset 0xFFFF0 and 32 bytes copy only
  // 16. An offset past the end changes nothing.
  const std::size_t count = std::min(bytes.size(), flash.size() - offset);
  std::copy_n(bytes.begin(), count, flash.begin() + offset);
}

std::array<std::uint8_t, kOptionBytesSize> BootSimulator::OptionBytes() const {
  std::lock_guard guard(impl_->lock);
  return impl_->memory.Options();
}

void BootSimulator::SetOptionBytes(const std::array<std::uint8_t, kOptionBytesSize>& bytes) {
  std::lock_guard guard(impl_->lock);
  impl_->memory.Options() = bytes;
}

// No lock: the base is set in the constructor and never changes.
std::uint32_t BootSimulator::OptionBase() const {
  return impl_->memory.OptionBase();
}

bool BootSimulator::ReadoutProtected() const {
  std::lock_guard guard(impl_->lock);
  return impl_->memory.ReadoutProtected();
}

BootSimTraffic BootSimulator::Traffic() const {
  std::lock_guard guard(impl_->lock);
  return {impl_->line.BytesFromHost(), impl_->line.BytesToHost(), impl_->restarts};
}

bool BootSimulator::LoadFlash(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::lock_guard guard(impl_->lock);
  auto& flash = impl_->memory.Flash();
  // A file larger than flash is refused with flash untouched. A shorter one overwrites from the
  // start and leaves the rest as it was.
  if (bytes.size() > flash.size()) return false;
  std::copy(bytes.begin(), bytes.end(), flash.begin());
  return true;
}

bool BootSimulator::SaveFlash(const std::filesystem::path& file) const {
  // The snapshot is taken under the lock; the file is written without holding it.
  const std::vector<std::uint8_t> bytes = Flash();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace trivane::bootsim
