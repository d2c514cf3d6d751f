// Terminal exchange: up to eight groups of outputs set and read in one CRC-protected frame.

#include <algorithm>

#include "link/checksum.h"
#include "link/exchange_common.h"
#include "link/exchanges.h"
#include "link/fixed_point.h"
#include "link/frame.h"

namespace trivane {

namespace {

constexpr std::size_t kGroupBlockSize = 36;
constexpr std::size_t kCrcOffset = 16;
constexpr std::size_t kCountOffset = 20;
constexpr std::size_t kGroupsOffset = 21;
constexpr std::size_t kPointsPerGroup = 8;
constexpr std::size_t kMinAnswerSize = kGroupsOffset + kGroupBlockSize + 1;  // one group: 58

std::size_t GroupCount(std::uint8_t multi) {
  return multi >= 1 && multi <= kTerminalGroups ? multi : 1;
}

std::vector<std::uint8_t> BuildTerminalRequest(const TTerminalTask& task) {
  const std::size_t n = GroupCount(task.Multi);
  // Payload: CRC, count byte, the group blocks and a final zero byte.
  std::vector<std::uint8_t> payload(4 + 1 + kGroupBlockSize * n + 1, 0);
  payload[kCountOffset - kFrameHeaderSize] = static_cast<std::uint8_t>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* block = &payload[kGroupsOffset - kFrameHeaderSize + kGroupBlockSize * i];
    block[0] = task.No[i] & 7;
    block[1] = task.DigiOut[i];
    block[2] = task.DigiCmd[i];
    for (std::size_t k = 0; k < kPointsPerGroup; ++k) {
      PutU32BE(block + 3 + 4 * k,
               static_cast<std::uint32_t>(AnalogToFixed(task.AnalOut[kPointsPerGroup * i + k])));
    }
    block[35] = task.AnalCmd[i];
  }
  PutU32BE(payload.data(), CalcCrc32UnAligned(std::span(payload).subspan(4)));
  const std::uint8_t code = Code(Cmd::Terminal) + (n == 1 ? (task.No[0] & 7) : 0);
  return BuildRequest(task.PassHash, code, 0, payload);
}

}  // namespace

void TerminalRun(TTerminalTask& task, Transport& client) {
  const auto request = BuildTerminalRequest(task);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (answer.size() < kMinAnswerSize || !HasSignature(answer) || (FrameCode(answer) >> 4) != 0x5 ||
      FrameParam(answer) != 0) {
    task.StoreStatus(statResUnkn);
    return;
  }
  // The frame holds exactly the announced payload, so the CRC covers the rest of the frame.
  const std::uint32_t crc = GetU32BE(&answer[kCrcOffset]);
  if (crc != CalcCrc32UnAligned(std::span(answer).subspan(kCountOffset))) {
    task.StoreStatus(statResErr);
    return;
  }
  std::size_t m = static_cast<std::uint8_t>(answer[kCountOffset] + 1);
  if (m == 0 || m > kTerminalGroups) m = 1;
  // A count announcing more groups than the frame holds is not a well-formed answer; reading
  // only the groups present would hand out a partial picture as if it were complete.
  if (answer.size() < kGroupsOffset + kGroupBlockSize * m + 1) {
    task.StoreStatus(statResUnkn);
    return;
  }
  task.ResMulti = static_cast<std::uint8_t>(m);
  for (std::size_t p = 0; p < m; ++p) {
    const std::uint8_t* block = &answer[kGroupsOffset + kGroupBlockSize * p];
    task.ResNo[p] = block[0];
    task.ResValidD[p] = block[2] == 1;
    if (task.ResValidD[p]) task.ResDigi[p] = block[1];
    task.ResValidA[p] = block[35] == 0xFF;
    if (task.ResValidA[p]) {
      for (std::size_t k = 0; k < kPointsPerGroup; ++k) {
        task.ResAnal[kPointsPerGroup * p + k] =
            FixedToAnalog(static_cast<std::int32_t>(GetU32BE(block + 3 + 4 * k)));
      }
    }
  }
  task.StoreStatus(STATRESOK);
}

}  // namespace trivane
