#pragma once

// The firmware images travel inside the program as Intel HEX text whose every line is
// enciphered on its own: AES-256 in ECB mode under a key derived from the line's number, then
// Base64. A line's plaintext is padded to whole 16-byte blocks by a final block whose last byte
// counts the data bytes (0 to 15) that this block still carries, so a record of 16 bytes or any
// multiple of 16 gets a final block that carries none.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trivane {

// The line number is part of the key in four hexadecimal digits, so an image holds at most
// this many lines.
constexpr std::size_t kMaxHexLines = 0x10000;

// The longest record text accepted for enciphering, and the longest enciphered line accepted
// for deciphering. An Intel HEX record with 255 data bytes has 521 characters, so neither limit
// is ever reached by a sound image; they only keep damaged input from growing buffers unbounded.
constexpr std::size_t kMaxRecordChars = 3000;
constexpr std::size_t kMaxCipherLineChars = 4096;

enum class TCipherFault : std::uint8_t {
  None,
  BadBase64,          // a character outside the alphabet, misplaced "=", or a length not 4·k
  NotWholeBlocks,     // the decoded bytes are not a whole, non-zero number of 16-byte blocks
  BadCount,           // the last block claims more than 15 data bytes
  LineTooLong,        // beyond kMaxCipherLineChars (deciphering) or kMaxRecordChars (enciphering)
  TooManyLines,       // a line number beyond what four hexadecimal digits hold
  CipherUnavailable,  // the crypto library could not provide AES-256 or SHA-256
};

// One cipher set up for a whole resource and re-keyed for each line, so that loading a
// 22 000-line image costs no allocation per line once the buffers have grown. Not for use from
// two threads at once; nothing here throws.
class THexCipher final {
 public:
  THexCipher();
  ~THexCipher();
  THexCipher(const THexCipher&) = delete;
  THexCipher& operator=(const THexCipher&) = delete;

  // The record text of line `lineIndex` (counted from 0). An empty line is an empty record.
  // On a fault `record` is empty.
  TCipherFault Decipher(std::size_t lineIndex, std::string_view base64, std::string& record);

  // The enciphered Base64 form of `record` as line `lineIndex`. On a fault `base64` is empty.
  TCipherFault Encipher(std::size_t lineIndex, std::string_view record, std::string& base64);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Single lines, for callers that handle one line at a time; empty on any fault.
std::optional<std::string> DecipherHexLine(std::size_t lineIndex, std::string_view base64);
std::optional<std::string> EncipherHexLine(std::size_t lineIndex, std::string_view record);

// A whole text converted line by line, every output line ended by CR LF. Input lines may end
// with CR LF, LF or CR; line numbers, and so keys, count every input line, empty ones too.
struct THexTextResult {
  std::string Text;                         // empty on a fault
  TCipherFault Fault = TCipherFault::None;  // the first fault met
  std::size_t Line = 0;                     // 1-based line of that fault, 0 without one
};

// Intel HEX text into the enciphered line format of the embedded firmware resources.
THexTextResult EncipherHexText(std::string_view intelHex);

// The enciphered line format back into Intel HEX text.
THexTextResult DecipherHexText(std::string_view enciphered);

}  // namespace trivane
