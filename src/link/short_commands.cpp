// Short commands: one request and at most one answer each.

#include <algorithm>
#include <cstring>

#include "link/exchange_common.h"
#include "link/exchanges.h"
#include "link/fixed_point.h"
#include "link/frame.h"

namespace trivane {

namespace {

// Payload sizes of the circuit, variable and analog exchanges; the analog payload is the circuit
// bytes followed by one four-byte fixed-point value, 8 + 4 = 12 bytes.
constexpr std::size_t kCircPayload = 8;
constexpr std::size_t kVarPayload = 4;
constexpr std::size_t kAnalPayload = kCircPayload + 4;

// Request, answer and acknowledgement judging for the set commands.
void RunAcknowledged(TTaskHeader& task, Transport& client, std::uint8_t code, std::uint8_t param,
                     std::span<const std::uint8_t> payload) {
  // If the exchange fails, this returns without storing a status of its own; otherwise the
  // acknowledgement answer alone decides the final status.
  const auto request = BuildRequest(task.PassHash, code, param, payload);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  task.StoreStatus(JudgeAcknowledgement(answer));
}

// A data answer of the expected length, signature, code and length field.
bool HasDataForm(std::span<const std::uint8_t> answer, std::uint8_t code, std::size_t payload) {
  // The total length is compared first, so the header fields read next lie inside the answer; for
  // a variable read the answer must be exactly the header plus 4 bytes, and its length field must
  // also say 4.
  return answer.size() == kFrameHeaderSize + payload && HasSignature(answer) &&
         FrameCode(answer) == code && FrameLength(answer) == payload;
}

bool EchoesCircuit(std::span<const std::uint8_t> answer, const TCircName& circ) {
  // Call this only after HasDataForm has passed, so the bytes following the header exist to
  // compare against.
  return std::equal(circ.begin(), circ.end(), answer.begin() + kFrameHeaderSize);
}

std::uint8_t DataAnswerCode(Cmd c) {
  // A data answer carries the request code raised by kDataAnswerOffset.
  return Code(c) + kDataAnswerOffset;
}

void RunCommandWithoutAnswer(TTaskHeader& task, Transport& client, Cmd cmd) {
  // Success is stored as soon as the request is sent; no answer is awaited, so nothing confirms
  // that the controller acted on it.
  const auto request = BuildRequest(task.PassHash, Code(cmd), 0);
  if (SendOnly(task, client, request)) task.StoreStatus(STATRESOK);
}

void RunHttpSwitch(TTaskHeader& task, Transport& client, Cmd cmd) {
  const auto request = BuildRequest(task.PassHash, Code(cmd), 0);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  // A switch answer is a bare header. Any payload makes the form unknown, while a bare header with
  // a wrong signature, code, parameter or length counts as statResErr.
  if (answer.size() != kFrameHeaderSize) {
    task.StoreStatus(statResUnkn);
    return;
  }
  const bool ok = HasSignature(answer) && FrameCode(answer) == Code(cmd) + kServiceAnswerOffset &&
                  FrameParam(answer) == 0 && FrameLength(answer) == 0;
  task.StoreStatus(ok ? STATRESOK : statResErr);
}

}  // namespace

void DigiSterRun(TDigiSterTask& task, Transport& client) {
  // The digital command (off, on or toggle) travels in the parameter byte, with the circuit name
  // as the payload.
  RunAcknowledged(task, client, Code(Cmd::DigiSet), task.Cmd, task.Circ);
}

void DigiReadRun(TDigiReadTask& task, Transport& client) {
  // The direction is added to the code: inputs use the base read code, and outputs (dirDigiOut =
  // 1) use the next code.
  const std::uint8_t code = Code(Cmd::DigiReadInp) + task.Cmd;
  const auto request = BuildRequest(task.PassHash, code, 0, task.Circ);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (!HasDataForm(answer, code + kDataAnswerOffset, kCircPayload) ||
      !EchoesCircuit(answer, task.Circ)) {
    task.StoreStatus(JudgeFailedDataAnswer(answer));
    return;
  }
  // The controller returns the circuit state in the parameter byte; any nonzero value reads as
  // true.
  task.Result = FrameParam(answer) != 0;
  task.StoreStatus(STATRESOK);
}

void AnalSterRun(TAnalSterTask& task, Transport& client) {
  std::uint8_t payload[kAnalPayload];
  std::copy(task.Circ.begin(), task.Circ.end(), payload);
  // The fixed-point value goes big-endian right after the circuit bytes, at payload offset 8.
  PutU32BE(payload + kCircPayload, static_cast<std::uint32_t>(AnalogToFixed(task.CmdValue)));
  RunAcknowledged(task, client, Code(Cmd::AnalSet), 0, payload);
}

void AnalReadRun(TAnalReadTask& task, Transport& client) {
  const std::uint8_t code = Code(Cmd::AnalReadInp) + task.Cmd;
  const auto request = BuildRequest(task.PassHash, code, 0, task.Circ);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (!HasDataForm(answer, code + kDataAnswerOffset, kAnalPayload) ||
      !EchoesCircuit(answer, task.Circ)) {
    task.StoreStatus(JudgeFailedDataAnswer(answer));
    return;
  }
  // The value sits after the echoed circuit, at header + 8, and is read as a signed fixed-point
  // number before conversion.
  const auto fixed = static_cast<std::int32_t>(GetU32BE(&answer[kFrameHeaderSize + kCircPayload]));
  task.Result = FixedToAnalog(fixed);
  task.StoreStatus(STATRESOK);
}

void VarSterRun(TVarSterTask& task, Transport& client) {
  std::uint8_t payload[kVarPayload];
  // The signed value is sent as its two's-complement bit pattern, big-endian, with the variable
  // number in the parameter byte.
  PutU32BE(payload, static_cast<std::uint32_t>(task.Val));
  RunAcknowledged(task, client, Code(Cmd::VarSet), task.No, payload);
}

void VarReadRun(TVarReadTask& task, Transport& client) {
  const auto request = BuildRequest(task.PassHash, Code(Cmd::VarRead), task.No);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (!HasDataForm(answer, DataAnswerCode(Cmd::VarRead), kVarPayload) ||
      FrameParam(answer) != task.No) {
    task.StoreStatus(JudgeFailedDataAnswer(answer));
    return;
  }
  task.Result = static_cast<std::int32_t>(GetU32BE(&answer[kFrameHeaderSize]));
  task.StoreStatus(STATRESOK);
}

void TxtSterRun(TTxtSterTask& task, Transport& client) {
  // Clamping to the array keeps a too-large ValSize from reading past Val; the zero terminator
  // added next makes a full 256-byte text a 257-byte payload.
  const std::size_t size = std::min<std::size_t>(task.ValSize, task.Val.size());
  std::vector<std::uint8_t> payload(task.Val.begin(), task.Val.begin() + size);
  payload.push_back(0);
  RunAcknowledged(task, client, Code(Cmd::TxtSet), task.No, payload);
}

void TxtReadRun(TTxtReadTask& task, Transport& client) {
  const auto request = BuildRequest(task.PassHash, Code(Cmd::TxtRead), task.No);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  // A bare acknowledgement frame means the controller answered with a status instead of text, so
  // it is judged like a failed data answer.
  if (answer.size() == kFrameHeaderSize && FrameCode(answer) == kAckCode) {
    task.StoreStatus(JudgeFailedDataAnswer(answer));
    return;
  }
  const std::size_t length = answer.size() - kFrameHeaderSize;
  // A text longer than the task can hold is refused rather than cut: the controller's variables
  // never hold more, so such an answer is not a text answer.
  if (!HasDataForm(answer, DataAnswerCode(Cmd::TxtRead), length) || FrameParam(answer) != task.No ||
      length > task.Result.size()) {
    task.StoreStatus(statResUnkn);
    return;
  }
  // The length check above guarantees that the copy fits; ResSize then tells how many bytes of
  // Result are valid.
  std::copy(answer.begin() + kFrameHeaderSize, answer.end(), task.Result.begin());
  task.ResSize = static_cast<std::uint16_t>(length);
  task.StoreStatus(STATRESOK);
}

void VersionRun(TVersionTask& task, Transport& client) {
  const auto request = BuildRequest(task.PassHash, Code(Cmd::Version), 0);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  // As in RunHttpSwitch, a wrong length is an unknown form, while the right length with a wrong
  // signature, code, parameter or length field is statResErr.
  if (answer.size() != kFrameHeaderSize + kVersionRecordSize) {
    task.StoreStatus(statResUnkn);
    return;
  }
  // Version answers use the service offset, not the data offset.
  if (!HasDataForm(answer, Code(Cmd::Version) + kServiceAnswerOffset, kVersionRecordSize) ||
      FrameParam(answer) != 0) {
    task.StoreStatus(statResErr);
    return;
  }
  std::copy(answer.begin() + kFrameHeaderSize, answer.end(), task.ResBuf.begin());
  task.StoreStatus(STATRESOK);
}

void UpdateRun(TUpdateTask& task, Transport& client) {
  // Update start and restart share the path that sends without waiting for an answer.
  RunCommandWithoutAnswer(task, client, Cmd::UpdateStart);
}

void ResetRun(TResetTask& task, Transport& client) {
  RunCommandWithoutAnswer(task, client, Cmd::Restart);
}

void HttpOnRun(THttpOnTask& task, Transport& client) {
  // Switching HTTP on and off differ only in the command code.
  RunHttpSwitch(task, client, Cmd::HttpOn);
}

void HttpOffRun(THttpOffTask& task, Transport& client) {
  RunHttpSwitch(task, client, Cmd::HttpOff);
}

}  // namespace trivane
