#pragma once

// A test's end of the simulated bootloader line: frames with their checksums, answers read
// with a time-out through the serial port functions.

#include <cstdint>
#include <string>
#include <vector>

#include "factory/serial_port.h"

namespace trivane::bootsim::testing {

class BootLine {
 public:
  explicit BootLine(const std::string& device);
  ~BootLine();
  BootLine(const BootLine&) = delete;
  BootLine& operator=(const BootLine&) = delete;

  bool IsOpen() const { return port_ != INVALID_HANDLE_VALUE; }
  void Send(const std::vector<std::uint8_t>& bytes);
  // Sends the bytes followed by their XOR.
  void SendChecked(std::vector<std::uint8_t> bytes);
  void SendCommand(std::uint8_t code);
  void SendAddress(std::uint32_t address);
  std::vector<std::uint8_t> Receive(std::uint32_t count, std::uint32_t timeoutMs = 1000);
  // One answer byte, or -1 when none came.
  int ReceiveByte(std::uint32_t timeoutMs = 1000);

  bool Sync();
  // Erases everything with the command the chip offers.
  bool MassErase(bool extended);
  bool Write(std::uint32_t address, const std::vector<std::uint8_t>& data);
  // The bytes read, empty when the chip refused.
  std::vector<std::uint8_t> Read(std::uint32_t address, std::uint32_t count);

 private:
  TPortHandle port_ = INVALID_HANDLE_VALUE;
};

}  // namespace trivane::bootsim::testing
