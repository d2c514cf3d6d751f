/*
 * Builds file messages by quoting a file name after a fixed text, and maps a failed task status to
 * a read or write message; every write failure reports kMsgWriteError.
 */
#include "workflow/status_messages.h"

namespace trivane {

std::u16string FileMessage(std::u16string_view fixedText, std::u16string_view fileName) {
  std::u16string message(fixedText);
  message += u" \"";
  message += fileName;
  message += u"\".";
  return message;
}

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
