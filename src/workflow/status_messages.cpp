#include "windows/status_messages.h"

namespace trivane {

std::u16string_view FailureMessage(TStatus status, TStepKind kind) {
  switch (status) {
    case statResTimeOut:
      return kind == TStepKind::Write ? kMsgWriteError : kMsgNoAnswer;
    case statResUnkn:
    case statResErr:
      return kind == TStepKind::Write ? kMsgWriteError : kMsgCommError;
    default:
      return {};
  }
}

}  // namespace trivane
