/*
 * Builds request and answer frames with one header layout and reads header fields back out of
 * received frames. Requests and answers differ only in the hash field, which answers leave at 0.
 * The field readers index without their own size check, so callers first make sure the frame holds
 * a whole header.
 */
#include "link/frame.h"

#include <algorithm>

namespace trivane {

namespace {

std::vector<std::uint8_t> BuildFrame(std::uint32_t hash, std::uint8_t code, std::uint8_t param,
                                     std::span<const std::uint8_t> payload) {
  // Sized once to header plus payload, for example 16 + 3 = 19 bytes, so every write below lands
  // inside the vector.
  std::vector<std::uint8_t> frame(kFrameHeaderSize + payload.size());
  std::copy(std::begin(kFrameSignature), std::end(kFrameSignature), frame.begin());
  // The hash takes bytes 3 to 6, most significant byte first.
  PutU32BE(&frame[kFrameHashOffset], hash);
  // The fixed bytes 7 to 11 fill the space between hash and code, which keeps the code at offset
  // 12.
  frame[7] = 0xF0;
  std::fill(frame.begin() + 8, frame.begin() + 12, std::uint8_t{0xFF});
  frame[kFrameCodeOffset] = code;
  frame[kFrameParamOffset] = param;
  PutU16BE(&frame[kFrameLengthOffset], static_cast<std::uint16_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), frame.begin() + kFrameHeaderSize);
  return frame;
}

}  // namespace

std::vector<std::uint8_t> BuildRequest(std::uint32_t passHash, std::uint8_t code,
                                       std::uint8_t param, std::span<const std::uint8_t> payload) {
  return BuildFrame(passHash, code, param, payload);
}

std::vector<std::uint8_t> BuildAnswer(std::uint8_t code, std::uint8_t param,
                                      std::span<const std::uint8_t> payload) {
  return BuildFrame(0, code, param, payload);
}

// The size test comes first, so a frame shorter than 16 bytes fails even when its first three
// bytes match the signature.
bool HasSignature(std::span<const std::uint8_t> frame) {
  return frame.size() >= kFrameHeaderSize &&
         std::equal(std::begin(kFrameSignature), std::end(kFrameSignature), frame.begin());
}

std::uint8_t FrameCode(std::span<const std::uint8_t> frame) {
  return frame[kFrameCodeOffset];
}
std::uint8_t FrameParam(std::span<const std::uint8_t> frame) {
  return frame[kFrameParamOffset];
}
std::uint16_t FrameLength(std::span<const std::uint8_t> frame) {
  return GetU16BE(&frame[kFrameLengthOffset]);
}

}  // namespace trivane
