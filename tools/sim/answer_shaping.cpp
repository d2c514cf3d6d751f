#include "sim/answer_shaping.h"

#include "link/frame.h"

namespace trivane::sim {

namespace {

// Half a header when there is no payload; otherwise the whole header and half the payload,
// so a client is caught both while reading the header and while reading the payload.
std::vector<std::uint8_t> FirstPart(const std::vector<std::uint8_t>& frame) {
  const std::size_t payload = frame.size() - kFrameHeaderSize;
  const std::size_t keep = payload == 0 ? kFrameHeaderSize / 2 : kFrameHeaderSize + payload / 2;
  return {frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(keep)};
}

void ChangePayloadLength(std::vector<std::uint8_t>& frame) {
  if (frame.size() > kFrameHeaderSize) {
    frame.pop_back();
  } else {
    frame.push_back(0);
  }
  PutU16BE(&frame[kFrameLengthOffset], static_cast<std::uint16_t>(frame.size() - kFrameHeaderSize));
}

}  // namespace

WireAction ShapeReply(Reply reply, FaultMode mode) {
  if (mode == FaultMode::CloseConnection || reply.kind == Reply::Kind::Close) {
    return {{}, true, false};
  }
  if (reply.kind == Reply::Kind::Restart) return {{}, true, false, true};
  // Commands without an answer stay silent whatever the fault: a client does not read after
  // them, so stray bytes would only be taken for the answer of its next command.
  if (reply.kind == Reply::Kind::Silent) return {};

  std::vector<std::uint8_t>& frame = reply.frame;
  switch (mode) {
    case FaultMode::None:
    case FaultMode::CloseConnection:
      break;
    case FaultMode::NoAnswer:
      return {};
    case FaultMode::Truncated:
      return {FirstPart(frame), false, true};
    case FaultMode::WrongLength:
      ChangePayloadLength(frame);
      break;
    case FaultMode::WrongSignature:
      frame[0] ^= 0xFF;
      break;
    case FaultMode::WrongCode:
      ++frame[kFrameCodeOffset];
      break;
    case FaultMode::Refuse:
      frame = BuildAnswer(kAckCode, 0);
      break;
    case FaultMode::AckParam2:
      frame = BuildAnswer(kAckCode, 2);
      break;
    case FaultMode::WrongEcho:
      if (reply.echoSize > 0) frame[reply.echoOffset] ^= 0x01;
      break;
    case FaultMode::WrongCrc:
      if (reply.crcSize > 0) frame[reply.crcOffset] ^= 0x01;
      break;
    case FaultMode::CorruptOnce:
      // The frame stays well-formed: only what it carries is wrong.
      if (frame.size() > kFrameHeaderSize) frame.back() ^= 0x5A;
      break;
  }
  return {std::move(frame), false, false};
}

}  // namespace trivane::sim
