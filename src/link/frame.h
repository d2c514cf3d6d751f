#pragma once

// Controller frames: a 16-byte header followed by an optional payload. Every multi-byte
// number in a frame is big-endian; images carried inside keep their own little-endian layout.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trivane {

constexpr std::size_t kFrameHeaderSize = 16;
constexpr std::uint8_t kFrameSignature[3] = {0xD5, 0x80, 0x0D};

// Header offsets.
constexpr std::size_t kFrameHashOffset = 3;
constexpr std::size_t kFrameCodeOffset = 12;
constexpr std::size_t kFrameParamOffset = 13;
constexpr std::size_t kFrameLengthOffset = 14;

// Command and answer codes (byte 12).
enum class Cmd : std::uint8_t {
  DigiSet = 0x10,       // set digital circuit; parameter = TDigiSterCmd
  DigiReadInp = 0x12,   // read digital input circuit
  DigiReadOut = 0x13,   // read digital output circuit
  VarSet = 0x14,        // set number variable; parameter = variable number
  TxtSet = 0x15,        // set text variable; parameter = variable number
  VarRead = 0x16,       // read number variable
  TxtRead = 0x17,       // read text variable
  AnalSet = 0x18,       // set analog circuit
  AnalReadInp = 0x1A,   // read analog input circuit
  AnalReadOut = 0x1B,   // read analog output circuit
  ExtSave0 = 0x20,      // expansion module settings, module 0 (0x21..0x23 for 1..3)
  Terminal = 0x40,      // terminal exchange (0x40 + group for a single group)
  PageRead = 0xA0,      // read a 256-byte page (KVA areas)
  PageWrite = 0xA1,     // write a 256-byte page (KVA areas, flash image)
  KvbSettRead = 0xA6,   // read a KVB settings page
  KvbSettWrite = 0xA7,  // write a KVB settings page
  KvbVarsRead = 0xA8,   // read a KVB variables page
  KvbVarsWrite = 0xA9,  // write a KVB variables page
  Version = 0xAA,       // read identification record
  Restart = 0xAB,       // restart; nothing is answered
  SettFinish = 0xAC,    // end of settings write, answered with 0xBE
  UpdateStart = 0xAD,   // start firmware update; nothing is answered
  SettPrepare = 0xAF,   // prepare settings read (KVA), answered with 0xBF
  HttpOff = 0xE0,       // web server off
  HttpOn = 0xE1,        // web server on
};

constexpr std::uint8_t kAckCode = 0x08;
constexpr std::uint8_t kDataAnswerOffset = 0x30;  // read commands answer with code + 0x30
constexpr std::uint8_t kServiceAnswerOffset =
    0x10;  // block/service commands answer with code + 0x10
constexpr std::uint8_t kSettFinishAnswer = 0xBE;

constexpr std::uint8_t Code(Cmd c) {
  return static_cast<std::uint8_t>(c);
}

// Big-endian helpers; frames are never read or written by casting.
inline void PutU16BE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void PutU32BE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
inline std::uint16_t GetU16BE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t GetU32BE(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// A request frame: signature, hash, 0xF0, four 0xFF, code, parameter, payload length, payload.
std::vector<std::uint8_t> BuildRequest(std::uint32_t passHash, std::uint8_t code,
                                       std::uint8_t param,
                                       std::span<const std::uint8_t> payload = {});

// An answer frame as the controller sends it (bytes 3..11 carry no meaning in answers).
std::vector<std::uint8_t> BuildAnswer(std::uint8_t code, std::uint8_t param,
                                      std::span<const std::uint8_t> payload = {});

bool HasSignature(std::span<const std::uint8_t> frame);
std::uint8_t FrameCode(std::span<const std::uint8_t> frame);     // frame must hold a header
std::uint8_t FrameParam(std::span<const std::uint8_t> frame);    // frame must hold a header
std::uint16_t FrameLength(std::span<const std::uint8_t> frame);  // frame must hold a header

}  // namespace trivane
