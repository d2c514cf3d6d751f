/*
 * Drives the serial bootloader protocol from the host side over a port opened at 115200 baud with
 * even parity. Each operation is built from Send, SendChecked and Receive: commands go out as a
 * code and its complement, and each step waits for an ACK. Any other answer or a time-out ends the
 * operation with false or an empty result.
 */
#include "boot_line.h"

#include "factory/stm32_protocol.h"

namespace trivane::bootsim::testing {

BootLine::BootLine(const std::string& device) {
  COM_OpenDevice(port_, device, 115200, false, false, false, EVENPARITY);
}

BootLine::~BootLine() {
  COM_Close(port_);
}

void BootLine::Send(const std::vector<std::uint8_t>& bytes) {
  COM_TxdBuf(port_, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The vector is taken by value, so the caller's bytes stay unchanged. The checksum is the XOR of
// every byte: for 0x01 0x02 0x05 it appends 0x06.
void BootLine::SendChecked(std::vector<std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (const std::uint8_t b : bytes) sum ^= b;
  bytes.push_back(sum);
  Send(bytes);
}

void BootLine::SendCommand(std::uint8_t code) {
  Send({code, stm32::Complement(code)});
}

// Most significant byte first, then the checksum, so 0x08000000 goes out as 08 00 00 00 08.
void BootLine::SendAddress(std::uint32_t address) {
  SendChecked({static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
               static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}

// COM_RxdBuf takes the time-out before the count. The vector is cut to the number of bytes it
// returns, so a short answer or a time-out shows as a smaller size.
std::vector<std::uint8_t> BootLine::Receive(std::uint32_t count, std::uint32_t timeoutMs) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(COM_RxdBuf(port_, bytes.data(), timeoutMs, count));
  return bytes;
}

// The int return keeps every byte value 0 to 255 apart from the -1 of a missing answer.
int BootLine::ReceiveByte(std::uint32_t timeoutMs) {
  const auto bytes = Receive(1, timeoutMs);
  return bytes.empty() ? -1 : bytes[0];
}

bool BootLine::Sync() {
  Send({stm32::kSync});
  return ReceiveByte() == stm32::kAck;
}

// The extended frame is 0xFF 0xFF and their XOR 0x00. The plain frame is 0xFF and the complement
// 0x00.
bool BootLine::MassErase(bool extended) {
  if (extended) {
    SendCommand(stm32::Code(stm32::Command::ExtendedErase));
    if (ReceiveByte() != stm32::kAck) return false;
    Send({0xFF, 0xFF, 0x00});
  } else {
    SendCommand(stm32::Code(stm32::Command::Erase));
    if (ReceiveByte() != stm32::kAck) return false;
    Send({0xFF, 0x00});
  }
  // The last ACK comes only once the erase is done, so it gets 5000 ms instead of the 1000 ms
  // default.
  return ReceiveByte(5000) == stm32::kAck;
}

bool BootLine::Write(std::uint32_t address, const std::vector<std::uint8_t>& data) {
  SendCommand(stm32::Code(stm32::Command::WriteMemory));
  if (ReceiveByte() != stm32::kAck) return false;
  SendAddress(address);
  if (ReceiveByte() != stm32::kAck) return false;
  // The count byte holds the length less one, so 256 bytes give 0xFF and 4 give 0x03. The checksum
  // covers this byte and the data.
  std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(data.size() - 1)};
  frame.insert(frame.end(), data.begin(), data.end());
  SendChecked(frame);
  return ReceiveByte() == stm32::kAck;
}

std::vector<std::uint8_t> BootLine::Read(std::uint32_t address, std::uint32_t count) {
  SendCommand(stm32::Code(stm32::Command::ReadMemory));
  if (ReceiveByte() != stm32::kAck) return {};
  SendAddress(address);
  if (ReceiveByte() != stm32::kAck) return {};
  // Same length-less-one rule, but here it goes with its complement rather than an XOR. After the
  // third ACK the data follow directly, and Receive may return fewer bytes on a time-out.
  const auto n = static_cast<std::uint8_t>(count - 1);
  Send({n, stm32::Complement(n)});
  if (ReceiveByte() != stm32::kAck) return {};
  return Receive(count);
}

}  // namespace trivane::bootsim::testing
