/*
 * Carries out the send-and-read steps every exchange shares and sorts the answer frames the
 * controller sends back. SendAndReceive builds on SendOnly, so a transport failure on either path
 * stores statResTimeOut and returns false. The judging functions build on IsAcknowledgement, so a
 * frame of the wrong size, signature, code or length is never read as carried out.
 */
#include "link/exchange_common.h"

#include "link/frame.h"

namespace trivane {

bool SendOnly(TTaskHeader& task, Transport& client, std::span<const std::uint8_t> request) {
  if (!client.Connected()) {
    task.StoreStatus(statResTimeOut);
    return false;
  }
  if (!client.SendAll(request)) {
    // Closing the connection here makes later sends on this client stop at the Connected check
    // instead of writing after a partly sent frame.
    client.Disconnect();
    task.StoreStatus(statResTimeOut);
    return false;
  }
  return true;
}

bool SendAndReceive(TTaskHeader& task, Transport& client, std::span<const std::uint8_t> request,
                    std::vector<std::uint8_t>& answer) {
  if (!SendOnly(task, client, request)) return false;
  answer.clear();
  // The header is read first because only its bytes 14 and 15 tell how many payload bytes follow;
  // a length of 0 reads nothing more.
  bool ok = client.ReadExactly(kFrameHeaderSize, answer);
  if (ok) {
    const std::uint16_t payload = FrameLength(answer);
    if (payload > 0) ok = client.ReadExactly(payload, answer);
  }
  if (!ok) {
    client.Disconnect();
    task.StoreStatus(statResTimeOut);
  }
  return ok;
}

bool IsAcknowledgement(std::span<const std::uint8_t> answer) {
  return answer.size() == kFrameHeaderSize && HasSignature(answer) &&
         FrameCode(answer) == kAckCode && FrameLength(answer) == 0;
}

bool IsRefusal(std::span<const std::uint8_t> answer) {
  return IsAcknowledgement(answer) && FrameParam(answer) == 0;
}

TStatus JudgeAcknowledgement(std::span<const std::uint8_t> answer) {
  if (!IsAcknowledgement(answer)) return statResUnkn;
  switch (FrameParam(answer)) {
    case 1:
      return STATRESOK;
    case 0:
      return statResErr;
    default:
      return statResUnkn;
  }
}

TStatus JudgeFailedDataAnswer(std::span<const std::uint8_t> answer) {
  return IsRefusal(answer) ? statResErr : statResUnkn;
}

}  // namespace trivane
