// One client connection of the simulated controller: read a request, decide the answer under
// the controller's lock, wait out any configured delay, send.

#include <array>

#include "link/frame.h"
#include "sim/sim_controller.h"

namespace trivane::sim {

namespace {

bool IsPageCommand(std::uint8_t code) {
  switch (static_cast<Cmd>(code)) {
    case Cmd::PageRead:
    case Cmd::PageWrite:
    case Cmd::KvbSettRead:
    case Cmd::KvbSettWrite:
    case Cmd::KvbVarsRead:
    case Cmd::KvbVarsWrite:
      return true;
    default:
      return false;
  }
}

LoggedRequest LogEntry(const Request& request) {
  LoggedRequest entry{request.code, request.param, -1};
  if (IsPageCommand(request.code) && request.payload.size() >= 2) {
    entry.page = (request.payload[0] << 8) | request.payload[1];
  }
  return entry;
}

}  // namespace

void SimController::ServeConnection(Connection& connection) {
  const int fd = connection.fd.Get();
  bool silenced = false;
  std::vector<std::uint8_t> frame;
  for (;;) {
    // The header first; its length field (at most 65535) says how much payload follows.
    frame.resize(kFrameHeaderSize);
    if (!RecvExactly(fd, frame)) return;
    // Without the signature the stream cannot be trusted to be in step: drop the client.
    if (!HasSignature(frame)) return;
    const std::size_t payloadSize = FrameLength(frame);
    frame.resize(kFrameHeaderSize + payloadSize);
    if (!RecvExactly(fd, std::span(frame).subspan(kFrameHeaderSize))) return;

    Request request;
    request.passHash = GetU32BE(&frame[kFrameHashOffset]);
    request.code = FrameCode(frame);
    request.param = FrameParam(frame);
    request.payload.assign(frame.begin() + kFrameHeaderSize, frame.end());

    const Decision decision = Decide(request, frame);
    if (decision.delay.count() > 0 && !WaitUnlessStopping(decision.delay)) return;
    const WireAction& action = decision.action;
    if (!silenced && !action.bytes.empty() && !SendAll(fd, action.bytes)) return;
    if (action.restart) AwaitRestart();
    if (action.close) return;
    silenced = silenced || action.silenceAfter;
  }
}

SimController::Decision SimController::Decide(const Request& request,
                                              std::span<const std::uint8_t> frame) {
  std::lock_guard lock(mutex_);
  ++state_.requestCounts[request.code];
  state_.lastRequests[request.code].assign(frame.begin(), frame.end());
  if (state_.requestLog.size() == kRequestLogCapacity) state_.requestLog.pop_front();
  state_.requestLog.push_back(LogEntry(request));
  const FaultMode fault = faults_[request.code];
  if (fault == FaultMode::CorruptOnce) faults_[request.code] = FaultMode::None;
  const std::chrono::milliseconds delay = delays_[request.code];

  Reply reply;
  if (fault == FaultMode::CloseConnection) {
    reply = Reply::Close();
  } else if (fault == FaultMode::Refuse || request.passHash != state_.passHash) {
    if (request.passHash != state_.passHash) ++state_.passwordRefusals;
    // A refused command is not carried out; one without an answer is refused in silence.
    reply = table_.Answered(request.code) ? Refusal() : Reply::Silent();
  } else {
    reply = table_.Dispatch(request, state_);
  }
  return {ShapeReply(std::move(reply), fault), delay};
}

}  // namespace trivane::sim
