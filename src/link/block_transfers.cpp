// Block transfers: images move in 256-byte pages, one page per worker pass, so other tasks of
// the same controller are served between pages. Also the expansion module write.

#include <algorithm>

#include "link/exchange_common.h"
#include "link/exchanges.h"
#include "link/frame.h"

namespace trivane {

namespace {

constexpr std::size_t kPageSize = 256;
constexpr std::size_t kPageAddressSize = 3;
// The sizes imply a 16-byte frame header, since 275 = 16 + 3 + 256 and 19 = 16 + 3.
constexpr std::size_t kPageFrameSize = kFrameHeaderSize + kPageAddressSize + kPageSize;  // 275
constexpr std::size_t kPageEchoFrameSize = kFrameHeaderSize + kPageAddressSize;          // 19

struct TransferPlan {
  Cmd pageCommand;
  std::uint32_t firstPage;
  bool finishStep;  // settings writes end with the finish command
};

void PutPageAddress(std::uint8_t* p, std::uint32_t page) {
  // Only the low 16 bits of the page number are sent, high byte first, then a zero byte. Example:
  // page 47 is 00 2F 00.
  p[0] = static_cast<std::uint8_t>(page >> 8);
  p[1] = static_cast<std::uint8_t>(page);
  p[2] = 0;
}

bool HasPageHeader(std::span<const std::uint8_t> answer, std::uint8_t code, std::uint16_t len,
                   std::span<const std::uint8_t, kPageAddressSize> address) {
  // Besides code, parameter and length, the answer must repeat the three address bytes of the
  // request.
  return HasSignature(answer) && FrameCode(answer) == code && FrameParam(answer) == 0 &&
         FrameLength(answer) == len &&
         std::equal(address.begin(), address.end(), answer.begin() + kFrameHeaderSize);
}

template <class Task>
void AdvancePage(Task& task, std::size_t pages, bool lastEndsTask) {
  // Index counts finished pages, and progress is that count as a whole percentage. Example: after
  // 3 of 8 pages it is 3 * 100 / 8 = 37.
  const std::int32_t done = task.Index + 1;
  task.Index = done;
  task.Progres.store(static_cast<std::uint8_t>(done * 100 / static_cast<std::int32_t>(pages)));
  // When lastEndsTask is false, the last page only brings Index to pages, and a later call
  // finishes the task.
  if (lastEndsTask && static_cast<std::size_t>(done) == pages) {
    task.Progres.store(100);
    task.StoreStatus(STATRESOK);
  }
}

template <class Task>
void ReadEntry(Task& task, Transport& client, const TransferPlan& plan) {
  // The page count is the image size divided by 256, with any remainder dropped.
  constexpr std::size_t pages = Task::kImageSize / kPageSize;
  const auto k = static_cast<std::size_t>(task.Index);
  if (k >= pages) {  // cannot happen for a slot that only this code advances
    task.StoreStatus(statResUnkn);
    return;
  }
  std::uint8_t address[kPageAddressSize];
  PutPageAddress(address, plan.firstPage + static_cast<std::uint32_t>(k));
  const auto request = BuildRequest(task.PassHash, Code(plan.pageCommand), 0, address);
  std::vector<std::uint8_t> answer;
  // A failed exchange returns here without setting a status in this function.
  if (!SendAndReceive(task, client, request, answer)) return;
  // A frame of the wrong size gives statResUnkn, and a frame of the right size with a wrong header
  // gives statResErr.
  if (answer.size() != kPageFrameSize) {
    task.StoreStatus(statResUnkn);
    return;
  }
  const std::uint8_t code = Code(plan.pageCommand) + kServiceAnswerOffset;
  if (!HasPageHeader(answer, code, kPageAddressSize + kPageSize, address)) {
    task.StoreStatus(statResErr);
    return;
  }
  // The 256 payload bytes after the header and address fill page k of ResBuf.
  std::copy(answer.begin() + kFrameHeaderSize + kPageAddressSize, answer.end(),
            task.ResBuf.begin() + static_cast<std::ptrdiff_t>(kPageSize * k));
  AdvancePage(task, pages, true);
}

template <class Task>
void FinishEntry(Task& task, Transport& client) {
  const auto request = BuildRequest(task.PassHash, Code(Cmd::SettFinish), 0);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (answer.size() != kFrameHeaderSize) {
    task.StoreStatus(statResUnkn);
    return;
  }
  if (!HasSignature(answer) || FrameCode(answer) != kSettFinishAnswer || FrameParam(answer) != 0) {
    task.StoreStatus(statResErr);
    return;
  }
  task.Progres.store(100);
  task.StoreStatus(STATRESOK);
}

template <class Task>
void SaveEntry(Task& task, Transport& client, const TransferPlan& plan) {
  constexpr std::size_t pages = Task::kImageSize / kPageSize;
  // A negative Index is clamped, so the write starts at page 0.
  const auto k = static_cast<std::size_t>(std::max<std::int32_t>(task.Index, 0));
  if (k >= pages) {
    // Once every page is written, the next pass sends the finish command for plans that have one.
    // Without one, a further call gives statResUnkn.
    if (plan.finishStep) {
      FinishEntry(task, client);
    } else {
      task.StoreStatus(statResUnkn);
    }
    return;
  }
  std::uint8_t payload[kPageAddressSize + kPageSize];
  PutPageAddress(payload, plan.firstPage + static_cast<std::uint32_t>(k));
  const auto page = task.OutBuf.begin() + static_cast<std::ptrdiff_t>(kPageSize * k);
  std::copy(page, page + kPageSize, payload + kPageAddressSize);
  const auto request = BuildRequest(task.PassHash, Code(plan.pageCommand), 0, payload);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  if (answer.size() != kPageEchoFrameSize) {
    task.StoreStatus(statResUnkn);
    return;
  }
  const std::uint8_t code = Code(plan.pageCommand) + kServiceAnswerOffset;
  if (!HasPageHeader(answer, code, kPageAddressSize,
                     std::span<const std::uint8_t, kPageAddressSize>(payload, kPageAddressSize))) {
    task.StoreStatus(statResErr);
    return;
  }
  // With a finish step, the last written page leaves the task running so that FinishEntry runs on
  // the next pass.
  AdvancePage(task, pages, !plan.finishStep);
}

// The KVA settings read starts with a preparation command; its pages follow from the next pass.
void PrepareEntry(TConfKVASettReadTask& task, Transport& client) {
  const auto request = BuildRequest(task.PassHash, Code(Cmd::SettPrepare), 0);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  // The preparation answer must be a header-only frame with the answer code of SettPrepare and
  // parameter 0.
  const bool prepared = answer.size() == kFrameHeaderSize && HasSignature(answer) &&
                        FrameCode(answer) == Code(Cmd::SettPrepare) + kServiceAnswerOffset &&
                        FrameParam(answer) == 0;
  if (!prepared) {
    task.StoreStatus(statResUnkn);
    return;
  }
  // Setting Index to 0 makes the next ConfKVASettReadRun call go to ReadEntry for page 0.
  task.Index = 0;
}

// KVA settings start at page 6 and KVA texts at page 41, both through the shared page commands.
// The KVB and flash plans start at 0. Only the KVA and KVB settings writes end with the finish
// command.
constexpr TransferPlan kKVASett{Cmd::PageRead, 6, false};
constexpr TransferPlan kKVASettSave{Cmd::PageWrite, 6, true};
constexpr TransferPlan kKVAText{Cmd::PageRead, 41, false};
constexpr TransferPlan kKVATextSave{Cmd::PageWrite, 41, false};
constexpr TransferPlan kKVBSett{Cmd::KvbSettRead, 0, false};
constexpr TransferPlan kKVBSettSave{Cmd::KvbSettWrite, 0, true};
constexpr TransferPlan kKVBVars{Cmd::KvbVarsRead, 0, false};
constexpr TransferPlan kKVBVarsSave{Cmd::KvbVarsWrite, 0, false};
constexpr TransferPlan kFlash{Cmd::PageWrite, 0, false};

}  // namespace

void ConfKVASettReadRun(TConfKVASettReadTask& task, Transport& client) {
  // A negative Index means the preparation command has not yet succeeded.
  if (task.Index < 0) {
    PrepareEntry(task, client);
  } else {
    ReadEntry(task, client, kKVASett);
  }
}

void ConfKVASettSaveRun(TConfKVASettSaveTask& task, Transport& client) {
  SaveEntry(task, client, kKVASettSave);
}
void ConfKVATextReadRun(TConfKVATextReadTask& task, Transport& client) {
  ReadEntry(task, client, kKVAText);
}
void ConfKVATextSaveRun(TConfKVATextSaveTask& task, Transport& client) {
  SaveEntry(task, client, kKVATextSave);
}
void ConfKVBSettReadRun(TConfKVBSettReadTask& task, Transport& client) {
  ReadEntry(task, client, kKVBSett);
}
void ConfKVBSettSaveRun(TConfKVBSettSaveTask& task, Transport& client) {
  SaveEntry(task, client, kKVBSettSave);
}
void ConfKVBVarsReadRun(TConfKVBVarsReadTask& task, Transport& client) {
  ReadEntry(task, client, kKVBVars);
}
void ConfKVBVarsSaveRun(TConfKVBVarsSaveTask& task, Transport& client) {
  SaveEntry(task, client, kKVBVarsSave);
}
void FlashSaveRun(TFlashSaveTask& task, Transport& client) {
  SaveEntry(task, client, kFlash);
}

void ExtSaveRun(TExtSaveTask& task, Transport& client) {
  // No & 3 selects one of four codes counting up from ExtSave0; for example, No 5 gives ExtSave0 +
  // 1. The whole of OutBuf goes in a single exchange.
  const std::uint8_t code = Code(Cmd::ExtSave0) + (task.No & 3);
  const auto request = BuildRequest(task.PassHash, code, 0, task.OutBuf);
  std::vector<std::uint8_t> answer;
  if (!SendAndReceive(task, client, request, answer)) return;
  task.StoreStatus(JudgeAcknowledgement(answer));
}

}  // namespace trivane
