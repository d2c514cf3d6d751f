/*
 * Plays the bootloader's side of the serial protocol, one byte at a time, on the simulator's
 * thread. Run waits for the sync byte, then reads each command code and its complement and hands
 * the code to Serve. Serve refuses injected or protected commands and otherwise routes to one
 * handler per command. Memory, faults and the restart counter are shared with the owning simulator
 * through references and are touched only under the one mutex. Line I/O happens outside that lock.
 * A Restart outcome sends Run back to waiting for sync, so the host must synchronise again.
 */
#include "bootsim/boot_session.h"

#include <array>
#include <thread>
#include <vector>

#include "factory/stm32_protocol.h"

namespace trivane::bootsim {
namespace {

using stm32::Code;
using stm32::Command;
using stm32::kAck;
using stm32::kNack;

// A frame whose remaining bytes do not follow within this time is dropped, and the chip waits
// for a new command, so a client that gave up finds it ready.
constexpr int kFrameTimeoutMs = 1000;

// XOR checksum over `count` bytes, 0 when count is 0; e.g. {0x08, 0x00, 0x01, 0x00} gives 0x09.
std::uint8_t Xor(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum ^= bytes[i];
  return sum;
}

// The only command codes Serve lets through while read-out protection is on; every other code is
// answered with NACK.
bool AllowedWhenProtected(std::uint8_t code) {
  return code == Code(Command::Get) || code == Code(Command::GetVersion) ||
         code == Code(Command::GetId) || code == Code(Command::ReadoutProtect) ||
         code == Code(Command::ReadoutUnprotect);
}

}  // namespace

BootSession::BootSession(const BootSimOptions& options, PtyLine& line, ChipMemory& memory,
                         std::mutex& lock, BootSimFaults& faults, std::uint32_t& restarts)
    : options_(options),
      line_(line),
      memory_(memory),
      lock_(lock),
      faults_(faults),
      restarts_(restarts) {}

// Returns a copy taken under the lock, so a handler works from one consistent set of faults while
// SetFaults may replace them from another thread.
BootSimFaults BootSession::Faults() {
  std::lock_guard guard(lock_);
  return faults_;
}

void BootSession::Send(std::uint8_t byte) {
  line_.Write(&byte, 1);
}

void BootSession::Run() {
  bool synchronised = false;
  for (;;) {
    std::uint8_t byte = 0;
    // Any status other than a byte ends the session; this is how a stop request gets the thread
    // out of the loop.
    if (line_.ReadByte(byte, -1) != PtyLine::Status::Byte) return;
    if (!synchronised) {
      if (byte != stm32::kSync) continue;  // noise before the baud rate is known
      {
        std::lock_guard guard(lock_);
        // Each unanswered sync byte uses up one count; kForever is never decremented, so the chip
        // stays silent for good.
        if (faults_.SilentSyncs > 0) {
          if (faults_.SilentSyncs != kForever) --faults_.SilentSyncs;
          continue;
        }
      }
      Send(kAck);
      synchronised = true;
      continue;
    }
    if (byte == stm32::kSync) {
      // A second sync byte is taken as a command code without a valid complement; clients
      // read this refusal as "already synchronised".
      Send(kNack);
      continue;
    }
    std::uint8_t complement = 0;
    // A missing complement drops the frame without an answer, leaving the chip ready for the next
    // command.
    if (line_.ReadByte(complement, kFrameTimeoutMs) != PtyLine::Status::Byte) continue;
    if (complement != stm32::Complement(byte)) {
      Send(kNack);
      continue;
    }
    switch (Serve(byte)) {
      case Outcome::Served:
        break;
      // Restart: the next byte must be a fresh sync. The counter is raised under the lock because
      // Traffic reads it from another thread.
      case Outcome::Restart: {
        synchronised = false;
        std::lock_guard guard(lock_);
        ++restarts_;
        break;
      }
      case Outcome::Stopped:
        return;
    }
  }
}

BootSession::Outcome BootSession::Serve(std::uint8_t code) {
  const BootSimFaults faults = Faults();
  // An injected refusal matches the exact command code, before protection is even considered.
  bool refused = faults.NackCommand && *faults.NackCommand == code;
  {
    std::lock_guard guard(lock_);
    refused = refused || (memory_.ReadoutProtected() && !AllowedWhenProtected(code));
  }
  // Only the erase command this chip was built with is served; the other erase code breaks out of
  // the switch and gets the NACK below.
  const std::uint8_t eraseCode =
      options_.ExtendedErase ? Code(Command::ExtendedErase) : Code(Command::Erase);
  if (refused) {
    Send(kNack);
    return Outcome::Served;
  }
  // A code that names none of the handled commands falls out of the switch to the NACK.
  switch (static_cast<Command>(code)) {
    case Command::Get:
      return ServeGet();
    case Command::GetVersion:
      return ServeGetVersion();
    case Command::GetId:
      return ServeGetId();
    case Command::ReadMemory:
      return ServeReadMemory();
    case Command::Go:
      return ServeGo();
    case Command::WriteMemory:
      return ServeWriteMemory();
    case Command::Erase:
      if (code == eraseCode) return ServeErase();
      break;
    case Command::ExtendedErase:
      if (code == eraseCode) return ServeExtendedErase();
      break;
    case Command::WriteProtect:
      return ServeWriteProtect();
    case Command::WriteUnprotect:
    case Command::ReadoutProtect:
    case Command::ReadoutUnprotect:
      return ServeRestartingCommand(code);
  }
  Send(kNack);
  return Outcome::Served;
}

BootSession::Outcome BootSession::ServeGet() {
  const std::uint8_t eraseCode =
      options_.ExtendedErase ? Code(Command::ExtendedErase) : Code(Command::Erase);
  // Eleven codes, so the count byte is 11 and twelve bytes (version plus codes) follow it before
  // the closing ACK.
  const std::vector<std::uint8_t> codes = {Code(Command::Get),
                                           Code(Command::GetVersion),
                                           Code(Command::GetId),
                                           Code(Command::ReadMemory),
                                           Code(Command::Go),
                                           Code(Command::WriteMemory),
                                           eraseCode,
                                           Code(Command::WriteProtect),
                                           Code(Command::WriteUnprotect),
                                           Code(Command::ReadoutProtect),
                                           Code(Command::ReadoutUnprotect)};
  std::vector<std::uint8_t> answer = {kAck, static_cast<std::uint8_t>(codes.size()),
                                      options_.BootVersion};
  answer.insert(answer.end(), codes.begin(), codes.end());
  answer.push_back(kAck);
  line_.Write(answer.data(), answer.size());
  return Outcome::Served;
}

BootSession::Outcome BootSession::ServeGetVersion() {
  // ACK, version, two zero bytes, ACK, sent as one write.
  const std::array<std::uint8_t, 5> answer = {kAck, options_.BootVersion, 0x00, 0x00, kAck};
  line_.Write(answer.data(), answer.size());
  return Outcome::Served;
}

BootSession::Outcome BootSession::ServeGetId() {
  // ACK, a count of 0x01, then the product ID high byte first; 0x0413 goes out as 0x04, 0x13.
  const std::array<std::uint8_t, 5> answer = {kAck, 0x01,
                                              static_cast<std::uint8_t>(options_.ProductId >> 8),
                                              static_cast<std::uint8_t>(options_.ProductId), kAck};
  line_.Write(answer.data(), answer.size());
  return Outcome::Served;
}

bool BootSession::ReadAddress(std::uint32_t& address) {
  std::array<std::uint8_t, 5> frame{};
  // Four address bytes plus their checksum; a timeout or a short read fails the frame.
  if (!line_.ReadBytes(frame.data(), frame.size(), kFrameTimeoutMs)) return false;
  if (Xor(frame.data(), 4) != frame[4]) return false;
  // E.g. bytes 08 00 01 00 give 0x08000100, with check byte 0x09.
  address = (std::uint32_t{frame[0]} << 24) | (std::uint32_t{frame[1]} << 16) |
            (std::uint32_t{frame[2]} << 8) | frame[3];
  return true;
}

bool BootSession::AcceptAddress(std::uint32_t& address, bool flashOnly) {
  bool known = false;
  // Only the first byte is checked against a region here; whether the whole range fits is decided
  // later by Read or Write. A bad or late frame also gets the NACK below.
  if (ReadAddress(address)) {
    std::lock_guard guard(lock_);
    const ChipMemory::Region region = memory_.RegionOf(address, 1);
    known = flashOnly ? region == ChipMemory::Region::Flash : region != ChipMemory::Region::None;
  }
  Send(known ? kAck : kNack);
  return known;
}

BootSession::Outcome BootSession::ServeReadMemory() {
  Send(kAck);
  std::uint32_t address = 0;
  if (!AcceptAddress(address, false)) return Outcome::Served;
  std::array<std::uint8_t, 2> count{};
  if (!line_.ReadBytes(count.data(), count.size(), kFrameTimeoutMs) ||
      count[1] != stm32::Complement(count[0])) {
    Send(kNack);
    return Outcome::Served;
  }
  // Length is N + 1, so 1 to 256 bytes; N = 0xFF reads 256. The answer is an ACK followed by the
  // data, sent in one write.
  const std::uint32_t length = std::uint32_t{count[0]} + 1;
  std::vector<std::uint8_t> answer(length + 1);
  answer[0] = kAck;
  bool readable = false;
  {
    std::lock_guard guard(lock_);
    readable = memory_.Read(address, length, answer.data() + 1);
  }
  // The start address was accepted but the range runs past its region, so NACK.
  if (!readable) {
    Send(kNack);
    return Outcome::Served;
  }
  // The `>=` test comes first so the unsigned difference cannot wrap. E.g. address 0x08000000,
  // length 16, corrupt 0x08000004 inverts answer[5].
  if (const auto corrupt = Faults().CorruptReadAddress;
      corrupt && *corrupt >= address && *corrupt - address < length) {
    answer[1 + (*corrupt - address)] ^= 0xFF;
  }
  line_.Write(answer.data(), answer.size());
  return Outcome::Served;
}

BootSession::Outcome BootSession::ServeGo() {
  Send(kAck);
  std::uint32_t address = 0;
  // Go accepts flash addresses only, and restarts only after the ACK.
  const bool known = AcceptAddress(address, true);
  // The started program is not simulated: a reset brings the bootloader back at once.
  return known ? Outcome::Restart : Outcome::Served;
}

BootSession::Outcome BootSession::ServeWriteMemory() {
  Send(kAck);
  std::uint32_t address = 0;
  if (!AcceptAddress(address, false)) return Outcome::Served;
  std::uint8_t count = 0;
  if (line_.ReadByte(count, kFrameTimeoutMs) != PtyLine::Status::Byte) return Outcome::Served;
  // Frame: the count byte, count + 1 data bytes and a checksum; count 3 makes a 6-byte frame. A
  // timeout returns without any answer.
  std::vector<std::uint8_t> frame(std::size_t{count} + 3);
  frame[0] = count;
  if (!line_.ReadBytes(frame.data() + 1, frame.size() - 1, kFrameTimeoutMs)) {
    return Outcome::Served;
  }
  const std::uint32_t length = std::uint32_t{count} + 1;
  // The checksum covers the count byte and the data, i.e. every byte but the last.
  if (Xor(frame.data(), length + 1) != frame.back() ||
      Faults().NackWriteAddress == std::optional<std::uint32_t>(address)) {
    Send(kNack);
    return Outcome::Served;
  }
  bool written = false;
  bool options = false;
  {
    std::lock_guard guard(lock_);
    // The region is tested for the full length, so only a write lying wholly in the option bytes
    // triggers the restart.
    options = memory_.RegionOf(address, length) == ChipMemory::Region::Options;
    written = memory_.Write(address, frame.data() + 1, length);
  }
  Send(written ? kAck : kNack);
  // New option bytes take effect through a reset, after which the host must sync again.
  return written && options ? Outcome::Restart : Outcome::Served;
}

void BootSession::SendAckedErase() {
  // The delay is slept outside the lock, so accessors and SetFaults are not held up meanwhile.
  if (const std::uint32_t delayMs = Faults().EraseDelayMs; delayMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  }
  bool late = false;
  {
    std::lock_guard guard(lock_);
    // Each late answer uses up one count; the erase itself has already been carried out by the
    // caller.
    if (faults_.LateAckErases > 0) {
      --faults_.LateAckErases;
      late = true;
    }
  }
  if (late) {
    // One write, so both bytes wait in the host's queue together.
    const std::uint8_t answers[2] = {kNack, kAck};
    line_.Write(answers, sizeof answers);
    return;
  }
  Send(kAck);
}

BootSession::Outcome BootSession::ServeErase() {
  Send(kAck);
  std::uint8_t count = 0;
  if (line_.ReadByte(count, kFrameTimeoutMs) != PtyLine::Status::Byte) return Outcome::Served;
  // A global erase is the special count byte followed by a 0x00 check byte; anything else there is
  // refused.
  if (count == stm32::kGlobalErase) {
    std::uint8_t check = 0;
    if (line_.ReadByte(check, kFrameTimeoutMs) != PtyLine::Status::Byte) return Outcome::Served;
    if (check != 0x00) {
      Send(kNack);
      return Outcome::Served;
    }
    {
      std::lock_guard guard(lock_);
      memory_.EraseAll();
    }
    SendAckedErase();
    return Outcome::Served;
  }
  // Otherwise count + 1 one-byte page numbers and a checksum follow, read into a count + 3 byte
  // frame.
  std::vector<std::uint8_t> frame(std::size_t{count} + 3);
  frame[0] = count;
  if (!line_.ReadBytes(frame.data() + 1, frame.size() - 1, kFrameTimeoutMs)) {
    return Outcome::Served;
  }
  return ErasePageList(frame, 1, 1);
}

BootSession::Outcome BootSession::ServeExtendedErase() {
  Send(kAck);
  std::array<std::uint8_t, 2> head{};
  if (!line_.ReadBytes(head.data(), head.size(), kFrameTimeoutMs)) return Outcome::Served;
  // The two-byte count is high byte first. Values from kBank2Erase up are special requests rather
  // than page counts.
  const std::uint16_t count = static_cast<std::uint16_t>((head[0] << 8) | head[1]);
  if (count >= stm32::kBank2Erase) {
    std::uint8_t check = 0;
    if (line_.ReadByte(check, kFrameTimeoutMs) != PtyLine::Status::Byte) return Outcome::Served;
    // One bank only: the bank-2 request names flash this chip does not have.
    const bool good = check == Xor(head.data(), head.size()) && count != stm32::kBank2Erase;
    if (!good) {
      Send(kNack);
      return Outcome::Served;
    }
    {
      std::lock_guard guard(lock_);
      memory_.EraseAll();
    }
    SendAckedErase();
    return Outcome::Served;
  }
  // count + 1 two-byte page numbers and a checksum; count 1 gives 2 + 4 + 1 = 7 bytes.
  std::vector<std::uint8_t> frame(2 + 2 * (std::size_t{count} + 1) + 1);
  frame[0] = head[0];
  frame[1] = head[1];
  if (!line_.ReadBytes(frame.data() + 2, frame.size() - 2, kFrameTimeoutMs)) {
    return Outcome::Served;
  }
  return ErasePageList(frame, 2, 2);
}

BootSession::Outcome BootSession::ErasePageList(const std::vector<std::uint8_t>& frame,
                                                std::size_t first, std::size_t width) {
  // Checksum over everything but the last byte, including the count bytes at the front.
  bool good = Xor(frame.data(), frame.size() - 1) == frame.back();
  if (good) {
    std::lock_guard guard(lock_);
    // `i + width < size` stops before the checksum byte. With width 2 and 7 bytes, pages start at
    // 2 and 4. A page the chip lacks stops the loop and NACKs, but pages erased before it stay
    // erased.
    for (std::size_t i = first; good && i + width < frame.size(); i += width) {
      std::uint32_t page = 0;
      for (std::size_t k = 0; k < width; ++k) page = page << 8 | frame[i + k];
      good = memory_.ErasePage(page);
    }
  }
  if (good) {
    SendAckedErase();
  } else {
    Send(kNack);
  }
  return Outcome::Served;
}

BootSession::Outcome BootSession::ServeWriteProtect() {
  Send(kAck);
  std::uint8_t count = 0;
  if (line_.ReadByte(count, kFrameTimeoutMs) != PtyLine::Status::Byte) return Outcome::Served;
  // Same frame shape as a page-list erase. Only its checksum is checked; no memory state changes
  // before the restart.
  std::vector<std::uint8_t> frame(std::size_t{count} + 3);
  frame[0] = count;
  if (!line_.ReadBytes(frame.data() + 1, frame.size() - 1, kFrameTimeoutMs)) {
    return Outcome::Served;
  }
  if (Xor(frame.data(), frame.size() - 1) != frame.back()) {
    Send(kNack);
    return Outcome::Served;
  }
  Send(kAck);
  return Outcome::Restart;
}

BootSession::Outcome BootSession::ServeRestartingCommand(std::uint8_t code) {
  // The first ACK accepts the command and the second follows the action. Write Unprotect changes
  // no state here.
  Send(kAck);
  {
    std::lock_guard guard(lock_);
    if (code == Code(Command::ReadoutProtect)) memory_.SetReadoutProtected(true);
    if (code == Code(Command::ReadoutUnprotect)) {
      // Lifting the protection wipes the flash, so a protected program never leaks.
      memory_.EraseAll();
      memory_.SetReadoutProtected(false);
    }
  }
  if (code == Code(Command::ReadoutUnprotect)) {
    // Unprotect's second ACK goes through SendAckedErase, so erase delay and late-answer faults
    // apply to it too.
    SendAckedErase();
  } else {
    Send(kAck);
  }
  return Outcome::Restart;
}

}  // namespace trivane::bootsim
