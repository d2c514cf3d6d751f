#pragma once

// Applies the deciphered Intel HEX records of a firmware image to Buf_STM.

#include <cstdint>
#include <span>
#include <string_view>

#include "images/flash_layout.h"

namespace trivane {

enum class THexRecordFault : std::uint8_t {
  None,
  NotHex,  // a field the record needs holds a character that is not a hexadecimal digit
  Short,   // the line ends before a field the record needs
};

// Applies one record line. A line that does not begin with ":" is no record and is skipped.
// Data records (type 00 with a count above 0) store their bytes at base + address when that lies
// in the flash window; bytes that would run past its end are dropped, so nothing is written
// beyond the image. Types 04 (count 2) and 05 (count 4) set `addressBase`; every other record is
// ignored. A faulty record changes nothing. The record checksum is not verified.
THexRecordFault ApplyHexRecord(std::string_view line, std::uint32_t& addressBase,
                               std::span<std::uint8_t, kBufStmSize> image);

}  // namespace trivane
