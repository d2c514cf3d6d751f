// The terminal exchange: up to eight groups of outputs set and read in one CRC-protected
// frame. A request that is not exactly what a client builds (a wrong CRC, a count that does
// not match the length, an unknown command) is refused with an acknowledgement as a whole,
// before any group is touched: a controller must not act on a frame it cannot trust.

#include <algorithm>

#include "link/checksum.h"
#include "link/frame.h"
#include "link/task_types.h"
#include "sim/command_table.h"

namespace trivane::sim {

namespace {

// Payload offsets: the CRC, the count byte (groups - 1), the group blocks, a final zero byte.
constexpr std::size_t kCrcSize = 4;
constexpr std::size_t kCountAt = kCrcSize;
constexpr std::size_t kBlocksAt = kCountAt + 1;
constexpr std::size_t kBlockSize = 36;
constexpr std::size_t kAnalCmdAt = 35;
constexpr std::uint8_t kAnswerCode = 0x50;
constexpr std::uint8_t kAnalogValid = 0xFF;

constexpr std::size_t PayloadSize(std::size_t groups) {
  return kBlocksAt + kBlockSize * groups + 1;
}

bool CrcMatches(const std::vector<std::uint8_t>& payload) {
  return GetU32BE(payload.data()) == CalcCrc32UnAligned(std::span(payload).subspan(kCountAt));
}

bool KnownCommands(const std::uint8_t* block) {
  return block[0] < kTerminalGroups && block[2] <= sterDigiXor &&
         (block[kAnalCmdAt] == sterAnalNone || block[kAnalCmdAt] == sterAnalAll);
}

void ApplyDigital(TerminalGroup& g, std::uint8_t mask, std::uint8_t cmd) {
  switch (cmd) {
    case sterDigiDir:
      g.digital = mask;
      break;
    case sterDigiOr:
      g.digital |= mask;
      break;
    case sterDigiAnd:
      g.digital &= mask;
      break;
    case sterDigiXor:
      g.digital ^= mask;
      break;
    default:
      break;
  }
}

void Apply(TerminalGroup& g, const std::uint8_t* block) {
  ApplyDigital(g, block[1], block[2]);
  if (block[kAnalCmdAt] != sterAnalAll) return;
  for (std::size_t k = 0; k < kTerminalGroupPoints; ++k) {
    g.analog[k] = static_cast<std::int32_t>(GetU32BE(block + 3 + 4 * k));
  }
}

void PutBlock(std::uint8_t* block, std::uint8_t no, const TerminalGroup& g) {
  block[0] = no;
  block[1] = g.digital;
  block[2] = g.digitalValid ? 1 : 0;
  for (std::size_t k = 0; k < kTerminalGroupPoints; ++k) {
    PutU32BE(block + 3 + 4 * k, static_cast<std::uint32_t>(g.analog[k]));
  }
  block[kAnalCmdAt] = g.analogValid ? kAnalogValid : 0;
}

Reply Terminal(const Request& r, ControllerState& s) {
  const std::vector<std::uint8_t>& p = r.payload;
  if (p.size() < PayloadSize(1) || !CrcMatches(p)) return Refusal();
  const std::size_t n = std::size_t{p[kCountAt]} + 1;
  if (n > kTerminalGroups || p.size() != PayloadSize(n) || p.back() != 0) return Refusal();
  // One group is named by the code as well; several go under the plain code.
  const std::uint8_t first = p[kBlocksAt];
  if (r.code != Code(Cmd::Terminal) + (n == 1 ? first : 0)) return Refusal();
  for (std::size_t i = 0; i < n; ++i) {
    if (!KnownCommands(&p[kBlocksAt + kBlockSize * i])) return Refusal();
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* block = &p[kBlocksAt + kBlockSize * i];
    Apply(s.terminalGroups[block[0]], block);
  }
  // Every group answers with its state after the whole request has been applied.
  std::vector<std::uint8_t> answer(PayloadSize(n), 0);
  answer[kCountAt] = static_cast<std::uint8_t>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t no = p[kBlocksAt + kBlockSize * i];
    PutBlock(&answer[kBlocksAt + kBlockSize * i], no, s.terminalGroups[no]);
  }
  PutU32BE(answer.data(), CalcCrc32UnAligned(std::span(answer).subspan(kCountAt)));
  const auto code = static_cast<std::uint8_t>(kAnswerCode + (n == 1 ? first : 0));
  Reply reply = Reply::Answer(BuildAnswer(code, 0, answer));
  reply.crcOffset = kFrameHeaderSize;
  reply.crcSize = kCrcSize;
  return reply;
}

}  // namespace

void AddTerminalCommands(CommandTable& table) {
  for (std::uint8_t group = 0; group < kTerminalGroups; ++group) {
    table.Set(static_cast<std::uint8_t>(Code(Cmd::Terminal) + group), {Terminal});
  }
}

}  // namespace trivane::sim
