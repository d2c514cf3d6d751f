// The task engine's bookkeeping over scripted connections: identifiers, workers per address,
// exactly-once reporting, scheduling, connection policy and shutdown.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <system_error>

#include "engine_helpers.h"
#include "fake_transport.h"
#include "link/comm_task.h"
#include "link/frame.h"
#include "status_printer.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeLine;
using testing::FakeTransport;
using testing::WaitFinal;

// An engine whose workers talk to fake lines, one per address, created on demand.
struct FakeEngine {
  std::map<std::pair<std::u16string, std::uint16_t>, std::shared_ptr<FakeLine>> lines;
  // A controller that accepts everything: acknowledgements, web server answers, a text.
  FakeLine::Responder responder = [](const Bytes& request) {
    const std::uint8_t code = request[kFrameCodeOffset];
    if (code == 0x17) return BuildAnswer(0x47, request[kFrameParamOffset], Bytes{'o', 'k'});
    if (code == 0xE0 || code == 0xE1) return BuildAnswer(code + 0x10, 0);
    return BuildAnswer(kAckCode, 1);
  };
  TCommTask engine{[this](std::u16string_view host, std::uint16_t port) {
    auto& line = lines[{std::u16string(host), port}];
    line = std::make_shared<FakeLine>();
    line->responder = [this](const Bytes& r) { return responder(r); };
    return std::make_unique<FakeTransport>(line);
  }};
  FakeLine& Line(std::u16string host, std::uint16_t port) { return *lines.at({host, port}); }
};

TEST(CommTask, IdentifiersAreSequentialAndReportedOnce) {
  FakeEngine f;
  const auto a = f.engine.AddTaskSterVar(u"h", 1, u"p", 1, 10, true);
  const auto b = f.engine.AddTaskSterVar(u"h", 1, u"p", 2, 20, true);
  const auto c = f.engine.AddTaskHttpOn(u"other", 1, u"p", true);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  TTaskType kind = taskHttpOff;
  EXPECT_EQ(WaitFinal(f.engine, b, {.TaskType = &kind}), STATRESOK);
  EXPECT_EQ(kind, taskVarSter);
  EXPECT_EQ(f.engine.GetTaskStatus(b), statFree);  // collected: the engine forgets it
  EXPECT_EQ(f.engine.GetTaskStatus(999), statFree);
  EXPECT_EQ(WaitFinal(f.engine, a), STATRESOK);
}

TEST(CommTask, OneWorkerPerExactHostTextAndPort) {
  FakeEngine f;
  f.engine.AddTaskVersion(u"10.0.0.1", 7080, u"p", true);
  f.engine.AddTaskVersion(u"10.0.0.1", 7080, u"p", true);
  EXPECT_EQ(f.engine.WorkerCount(), 1u);
  f.engine.AddTaskVersion(u"10.0.0.1 ", 7080, u"p", true);  // a trailing space counts
  f.engine.AddTaskVersion(u"010.0.0.1", 7080, u"p", true);  // so do leading zeros
  f.engine.AddTaskVersion(u"10.0.0.1", 7081, u"p", true);
  EXPECT_EQ(f.engine.WorkerCount(), 4u);
  EXPECT_EQ(&f.engine.FindThread(u"10.0.0.1 ", 7080), &f.engine.FindThread(u"10.0.0.1 ", 7080));
}

TEST(CommTask, ResultsAreCopiedOnlyIntoGivenReferences) {
  FakeEngine f;
  f.responder = [](const Bytes& r) {
    switch (r[kFrameCodeOffset]) {
      case 0x12:
        return BuildAnswer(0x42, 1, Bytes(r.begin() + 16, r.end()));
      case 0x16:
        return BuildAnswer(0x46, r[kFrameParamOffset], Bytes{0, 0, 1, 0});
      case 0x17:
        return BuildAnswer(0x47, r[kFrameParamOffset], Bytes{'a', 0xE9});
      default:
        return BuildAnswer(kAckCode, 1);
    }
  };
  const auto digi = f.engine.AddTaskReadDigiCirc(u"h", 1, u"p", u"IN1", dirDigiInp, true);
  const auto var = f.engine.AddTaskReadVar(u"h", 1, u"p", 7, true);
  const auto txt = f.engine.AddTaskReadTxt(u"h", 1, u"p", 7, true);

  bool state[1] = {false};
  bool valid[1] = {false};
  EXPECT_EQ(WaitFinal(f.engine, digi, {.ResDigi = state, .ResValD = valid}), STATRESOK);
  EXPECT_TRUE(state[0]);
  EXPECT_TRUE(valid[0]);

  std::int32_t value = 0;
  EXPECT_EQ(WaitFinal(f.engine, var, {.ResVar = &value}), STATRESOK);
  EXPECT_EQ(value, 256);

  std::u16string text;
  EXPECT_EQ(WaitFinal(f.engine, txt, {.ResTxt = &text}), STATRESOK);
  // Bytes become characters of the same code, and the text carries one NUL at its end.
  EXPECT_EQ(text, std::u16string(u"a\u00E9\0", 3));
}

TEST(CommTask, PollingPresetsValidityFlagsAndProgress) {
  FakeEngine f;
  f.responder = [](const Bytes&) { return BuildAnswer(kAckCode, 0); };
  const auto id = f.engine.AddTaskReadDigiCirc(u"h", 1, u"p", u"X", dirDigiOut, true);
  bool valid[1] = {true};
  std::uint8_t progress = 77;
  EXPECT_EQ(WaitFinal(f.engine, id, {.Progres = &progress, .ResValD = valid}), statResErr);
  EXPECT_FALSE(valid[0]);
  EXPECT_EQ(progress, 0);
}

TEST(CommTask, LongTextIsCutToWhatATaskHolds) {
  FakeEngine f;
  const std::u16string text(300, u'x');
  const auto id = f.engine.AddTaskSterTxt(u"h", 1, u"p", 1, text, true);
  ASSERT_EQ(WaitFinal(f.engine, id), STATRESOK);
  const Bytes request = f.Line(u"h", 1).requests.at(0);
  ASSERT_EQ(request.size(), 16u + 256u + 1u);
  EXPECT_EQ(GetU16BE(&request[14]), 257);
  EXPECT_EQ(request.back(), 0);
}

TEST(CommTask, SameKindRunsInQueueOrderAndKeepAliveOffReconnects) {
  FakeEngine f;
  std::vector<std::int32_t> ids;
  for (std::uint8_t no = 0; no < 4; ++no)
    ids.push_back(f.engine.AddTaskSterVar(u"h", 1, u"p", no, no, false));
  for (auto id : ids) EXPECT_EQ(WaitFinal(f.engine, id), STATRESOK);
  auto& line = f.Line(u"h", 1);
  std::lock_guard g(line.mutex);
  ASSERT_EQ(line.requests.size(), 4u);
  for (std::uint8_t no = 0; no < 4; ++no) EXPECT_EQ(line.requests[no][kFrameParamOffset], no);
  // Keep false: one connection per exchange.
  EXPECT_EQ(line.connects, 4);
  EXPECT_EQ(line.disconnects, 4);
}

TEST(CommTask, KeepAliveHoldsTheConnection) {
  FakeEngine f;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(WaitFinal(f.engine, f.engine.AddTaskHttpOn(u"h", 1, u"p", true)), STATRESOK);
  auto& line = f.Line(u"h", 1);
  std::lock_guard g(line.mutex);
  EXPECT_EQ(line.connects, 1);
  EXPECT_EQ(line.disconnects, 0);
}

TEST(CommTask, UnreachableControllerEndsInTimeOutForEachTask) {
  FakeEngine f;
  f.engine.FindThread(u"h", 1);
  f.Line(u"h", 1).refuseConnect = true;
  const auto a = f.engine.AddTaskVersion(u"h", 1, u"p", true);
  const auto b = f.engine.AddTaskReset(u"h", 1, u"p", true);
  EXPECT_EQ(WaitFinal(f.engine, a), statResTimeOut);
  EXPECT_EQ(WaitFinal(f.engine, b), statResTimeOut);
  EXPECT_EQ(f.Line(u"h", 1).RequestCount(), 0u);
}

TEST(CommTask, SilentControllerTimesOutAndTheNextTaskReconnects) {
  FakeEngine f;
  f.responder = [](const Bytes& r) {
    return r[kFrameCodeOffset] == 0xAA ? Bytes{} : BuildAnswer(kAckCode, 1);
  };
  const auto version = f.engine.AddTaskVersion(u"h", 1, u"p", true);
  EXPECT_EQ(WaitFinal(f.engine, version), statResTimeOut);
  const auto set = f.engine.AddTaskSterVar(u"h", 1, u"p", 1, 1, true);
  EXPECT_EQ(WaitFinal(f.engine, set), STATRESOK);
  auto& line = f.Line(u"h", 1);
  std::lock_guard g(line.mutex);
  EXPECT_EQ(line.connects, 2);
}

TEST(CommTask, FreedSlotsAreReused) {
  FakeEngine f;
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(WaitFinal(f.engine, f.engine.AddTaskHttpOff(u"h", 1, u"p", true)), STATRESOK);
  }
  // Nothing observable grows: each new task found the collected slot free. The worker is still
  // one and answers promptly.
  EXPECT_EQ(f.engine.WorkerCount(), 1u);
}

TEST(CommTask, IdentifiersWrapPastTheLargestAndSkipThoseStillHeld) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  FakeEngine f;
  // 1 and 2 stay held, on two workers, until their final statuses are collected.
  ASSERT_EQ(f.engine.AddTaskSterVar(u"a", 1, u"p", 1, 1, true), 1);
  ASSERT_EQ(f.engine.AddTaskHttpOff(u"b", 1, u"p", true), 2);
  f.engine.SetNextId(kLargest - 1);
  std::vector<std::int32_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(f.engine.AddTaskHttpOn(u"a", 1, u"p", true));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kLargest - 1, kLargest, 3}));

  // Every identifier still leads to its own task.
  const std::pair<std::int32_t, TTaskType> owners[] = {{1, taskVarSter},
                                                       {2, taskHttpOff},
                                                       {ids[0], taskHttpOn},
                                                       {ids[1], taskHttpOn},
                                                       {ids[2], taskHttpOn}};
  for (const auto& [id, kind] : owners) {
    TTaskType found = taskDigiSter;
    EXPECT_EQ(WaitFinal(f.engine, id, {.TaskType = &found}), STATRESOK) << id;
    EXPECT_EQ(found, kind) << id;
  }

  // Collected, 1 is free to be handed out again after the next wrap.
  f.engine.SetNextId(kLargest);
  EXPECT_EQ(f.engine.AddTaskHttpOn(u"a", 1, u"p", true), kLargest);
  EXPECT_EQ(f.engine.AddTaskHttpOn(u"a", 1, u"p", true), 1);
}

TEST(CommTask, TransferInProgressGoesOnBeforeATaskInAnEarlierFreedSlot) {
  FakeEngine f;
  // A page write is answered with the page's own address.
  f.responder = [](const Bytes& r) {
    return BuildAnswer(r[kFrameCodeOffset] + kServiceAnswerOffset, 0,
                       Bytes(r.begin() + kFrameHeaderSize, r.begin() + kFrameHeaderSize + 3));
  };
  const auto queueImage = [&](std::uint8_t fill) {
    const Bytes image(kKVBVarsSize, fill);
    return f.engine.AddTaskConfKVBVarsSave(
        u"h", 1, u"p", std::span<const std::uint8_t, kKVBVarsSize>(image), true);
  };
  const auto first = queueImage(1);                  // slot 0
  const auto second = queueImage(2);                 // slot 1
  ASSERT_EQ(WaitFinal(f.engine, first), STATRESOK);  // slot 0 is free again
  std::uint8_t progress = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (f.engine.GetTaskStatus(second, {.Progres = &progress}) != statProgress || progress == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the second transfer never got going";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto third = queueImage(3);  // reuses slot 0, ahead of the transfer under way
  EXPECT_EQ(WaitFinal(f.engine, second), STATRESOK);
  EXPECT_EQ(WaitFinal(f.engine, third), STATRESOK);

  // The images reached the controller one after the other, never mixed page by page.
  auto& line = f.Line(u"h", 1);
  std::lock_guard g(line.mutex);
  ASSERT_EQ(line.requests.size(), 3 * kKVBVarsSize / 256);
  Bytes runs;  // the fill byte of each page written, runs of one image counted once
  for (const Bytes& request : line.requests) {
    const std::uint8_t fill = request.at(kFrameHeaderSize + 3);
    if (runs.empty() || runs.back() != fill) runs.push_back(fill);
  }
  EXPECT_EQ(runs, (Bytes{1, 2, 3}));
}

TEST(CommTask, WorkerThreadThatCannotStartEndsItsTaskInTimeOut) {
  auto line = std::make_shared<FakeLine>();
  line->responder = [](const Bytes&) { return BuildAnswer(kAckCode, 1); };
  int refusals = 2;  // the start when the worker is made, and the retry when the task is queued
  TCommTask engine(
      [&](std::u16string_view, std::uint16_t) { return std::make_unique<FakeTransport>(line); },
      [&](std::function<void()> body) {
        if (refusals > 0) {
          --refusals;
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        return std::thread(std::move(body));
      });
  std::int32_t id = 0;
  EXPECT_NO_THROW(id = engine.AddTaskVersion(u"h", 1, u"p", true));
  EXPECT_EQ(engine.GetTaskStatus(id), statResTimeOut);
  EXPECT_EQ(engine.GetTaskStatus(id), statFree);  // reported once
  EXPECT_EQ(line->RequestCount(), 0u);
  // Once the system has a thread again, the same worker starts it for the next task.
  const auto next = engine.AddTaskReset(u"h", 1, u"p", true);
  EXPECT_EQ(WaitFinal(engine, next), STATRESOK);
  EXPECT_EQ(engine.WorkerCount(), 1u);
  EXPECT_EQ(refusals, 0);
}

TEST(CommTask, DestroyWhileAWorkerWaitsInARead) {
  auto line = std::make_shared<FakeLine>();
  line->readTimeout = std::chrono::milliseconds(300);  // never answered
  const auto start = std::chrono::steady_clock::now();
  {
    TCommTask engine(
        [&](std::u16string_view, std::uint16_t) { return std::make_unique<FakeTransport>(line); });
    engine.AddTaskVersion(u"h", 1, u"p", true);
    while (line->RequestCount() == 0) std::this_thread::yield();
  }  // returns only after the worker's pass ended
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  std::lock_guard g(line->mutex);
  EXPECT_FALSE(line->connected);
}

}  // namespace
}  // namespace trivane
