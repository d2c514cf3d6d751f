// The engine's block transfers, expansion module write and terminal exchange against a
// simulated controller on loopback: images that arrive intact and in order, and every failure
// status reached through the simulator's faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine_helpers.h"
#include "link/comm_task.h"
#include "link/exm16.h"
#include "link/presets.h"
#include "sim/sim_controller.h"
#include "status_printer.h"
#include "support/loopback.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::FaultMode;
using sim::LoggedRequest;
using testing::WaitFinal;

// Every task in this file uses this exact host text and the test's port. Workers are keyed by host
// text and port, so each test's tasks share one worker.
constexpr char16_t kHost[] = u"127.0.0.1";
// Multi-page transfers get up to 60 s, well past WaitFinal's default limit of 20 s.
constexpr auto kTransferLimit = std::chrono::seconds(60);

// Fills a buffer that differs from page to page. i * 31 alone repeats every 256 bytes, because 31
// * 256 is a multiple of 256. The added i / 256 shifts each page, so a page written to the wrong
// address shows up in the comparison. With seed 1, byte 0 is 1 and byte 256 is (7936 + 1 + 1) mod
// 256 = 2.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed + i / 256);
  return b;
}

// Builds the expected log for a run of consecutive pages, first up to first + count - 1. Each
// entry has the given code, 0 as its second field and the page number as its third.
std::vector<LoggedRequest> Pages(std::uint8_t code, std::int32_t first, std::int32_t count) {
  std::vector<LoggedRequest> log;
  for (std::int32_t p = first; p < first + count; ++p) log.push_back({code, 0, p});
  return log;
}

// Takes a by value so the caller's list is left alone, and returns a followed by b.
std::vector<LoggedRequest> Cat(std::vector<LoggedRequest> a, const std::vector<LoggedRequest>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each test gets a fresh simulator and a fresh engine with quick time-outs. controller_ is
// declared before engine_, so the engine is destroyed first, while the simulator is still there to
// answer.
class EngineSimBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = testing::StartSimulator();
    // If the simulator could not start, the assertion ends SetUp and the test body does not run.
    ASSERT_NE(controller_, nullptr);
  }
  std::uint16_t Port() const { return controller_->Port(); }

  std::unique_ptr<sim::SimController> controller_;
  TCommTask engine_{testing::QuickTimeouts()};
};

// The image is placed in the simulator first. The expected log is one 0xAF request with page -1,
// then 32 page reads numbered 6 to 37. Progress must end at 100.
TEST_F(EngineSimBlocks, KvaSettingsReadPreparesThenHandsOutTheImage) {
  const Bytes image = Pattern(kKVAConfigSize, 1);
  ASSERT_TRUE(controller_->SetKVAConfigImage(image));
  Bytes got(kKVAConfigSize);
  std::uint8_t progress = 0;
  const auto id = engine_.AddTaskConfKVASettRead(kHost, Port(), kPresetPassword, true);
  ASSERT_EQ(WaitFinal(engine_, id, {.Progres = &progress, .ResBufor = got}, kTransferLimit),
            STATRESOK);
  EXPECT_EQ(got, image);
  EXPECT_EQ(progress, 100);
  EXPECT_EQ(controller_->Prepares(), 1u);
  EXPECT_EQ(controller_->RequestLog(), Cat({{0xAF, 0, -1}}, Pages(0xA0, 6, 32)));
}

TEST_F(EngineSimBlocks, KvbSettingsWriteEndsWithAFinish) {
  const Bytes image = Pattern(kKVBConfigSize, 2);
  const auto id = engine_.AddTaskConfKVBSettSave(
      kHost, Port(), kPresetPassword, std::span<const std::uint8_t, kKVBConfigSize>(image), true);
  ASSERT_EQ(WaitFinal(engine_, id, {}, kTransferLimit), STATRESOK);
  EXPECT_EQ(controller_->KVBConfigImage(), image);
  EXPECT_EQ(controller_->Finishes(), 1u);
  // A settings write sends pages 0 to 255 in order, then one 0xAC request, which the simulator
  // counts as its single finish.
  EXPECT_EQ(controller_->RequestLog(), Cat(Pages(0xA7, 0, 256), {{0xAC, 0, -1}}));
}

TEST_F(EngineSimBlocks, KeepAliveOffConnectsForEveryStep) {
  // With keep-alive off, each request opens its own connection.
  const auto id = engine_.AddTaskConfKVASettRead(kHost, Port(), kPresetPassword, false);
  ASSERT_EQ(WaitFinal(engine_, id, {}, kTransferLimit), STATRESOK);
  EXPECT_EQ(controller_->ConnectionsAccepted(), 33u);  // the preparation and 32 pages
}

TEST_F(EngineSimBlocks, ShortCommandGoesOutBetweenTwoPages) {
  const auto read = engine_.AddTaskConfKVBVarsRead(kHost, Port(), kPresetPassword, true);
  // Waiting for five page requests ensures the vars read is under way before the short command is
  // queued behind it.
  while (controller_->RequestCount(0xA8) < 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto set = engine_.AddTaskSterVar(kHost, Port(), kPresetPassword, 7, 70, true);
  EXPECT_EQ(WaitFinal(engine_, set), STATRESOK);
  ASSERT_EQ(WaitFinal(engine_, read, {}, kTransferLimit), STATRESOK);
  const auto log = controller_->RequestLog();
  const auto at =
      std::find_if(log.begin(), log.end(), [](const auto& r) { return r.code == 0x14; });
  ASSERT_NE(at, log.end());
  // Index above 4 puts the 0x14 request after those five pages. Index below 65 means it went out
  // while the read still had pages to fetch, not once the whole transfer was over.
  EXPECT_GT(at - log.begin(), 4);
  EXPECT_LT(at - log.begin(), 65);  // pages still followed it
  EXPECT_EQ(controller_->NumberVariable(7), 70);
}

// The flash write goes through the same page command and address space as the KVA texts; its
// 2048 pages would cost over 20 s of worker sleep, so the texts stand in for it here.
TEST_F(EngineSimBlocks, KvaTextsWriteLandsInTheSharedSpaceWithoutAFinish) {
  const Bytes flash = Pattern(kFlashImageSize, 3);
  ASSERT_TRUE(controller_->SetFlashArea(flash));
  const Bytes texts = Pattern(kKVATextSize, 4);
  const auto id = engine_.AddTaskConfKVATextSave(
      kHost, Port(), kPresetPassword, std::span<const std::uint8_t, kKVATextSize>(texts), true);
  ASSERT_EQ(WaitFinal(engine_, id, {}, kTransferLimit), STATRESOK);

  // The expected flash is the preset image with the texts laid over it from byte 41 * 256 = 10496.
  // This matches the 128 pages from 41 in the log. Every byte outside that range must be
  // unchanged.
  Bytes expected = flash;
  std::copy(texts.begin(), texts.end(), expected.begin() + 41 * 256);
  EXPECT_EQ(controller_->FlashArea(), expected);
  EXPECT_EQ(controller_->KVATextImage(), texts);
  // Unlike the KVB settings write above, this transfer sends no finish request.
  EXPECT_EQ(controller_->Finishes(), 0u);
  EXPECT_EQ(controller_->RequestLog(), Pages(0xA1, 41, 128));
}

TEST_F(EngineSimBlocks, TerminalRoundTrip) {
  // The expectations below show two things about group 6: its digital state reports as not valid,
  // and its analog state as valid. Group 2 starts at 0x3C with no analog values given.
  controller_->SetTerminalGroup(2, {0x3C, {}});
  controller_->SetTerminalGroup(6, {0xF0, {10000, 20000, 0, 0, 0, 0, 0, -1}, false, true});
  // Slot k of digi, digiCmd and analCmd belongs to the k-th group named here. The count of 2
  // passed below limits the task to the first two slots.
  const std::array<std::uint8_t, 8> no = {2, 6};
  const std::array<std::uint8_t, 8> digi = {0x0F, 0x11};
  const std::array<TDigitalCmd, 8> digiCmd = {sterDigiDir, sterDigiXor};
  std::array<float, 64> anal{};
  // Group 2's analog inputs are -1.0, -0.5, ... 2.5. At 10000 per unit, the controller stores them
  // as -10000 ... 25000.
  for (std::size_t k = 0; k < 8; ++k) anal[k] = 0.5f * static_cast<float>(k) - 1.0f;
  anal[8] = 99.0f;  // group 6 takes no analog values
  const std::array<TAnalogCmd, 8> analCmd = {sterAnalAll, sterAnalNone};

  std::int32_t groups = 0;
  std::array<std::uint8_t, 8> resNo{};
  std::array<bool, 8> validD{};
  std::array<bool, 8> validA{};
  std::array<bool, 64> resDigi{};
  resDigi.fill(true);  // group 6's digital state is not valid: its entries stay as they are
  std::array<float, 64> resAnal{};
  const auto id = engine_.AddTaskTerminal(kHost, Port(), kPresetPassword, 2, no, digi, digiCmd,
                                          anal, analCmd, true);
  // Results fill in as follows. ResVar gets the group count and ResBufor the group numbers.
  // ResValD and ResValA get one validity flag per group. ResDigi and ResAnal get eight entries per
  // group, with group k's entries at offset 8k.
  ASSERT_EQ(WaitFinal(engine_, id,
                      {.ResDigi = resDigi,
                       .ResAnal = resAnal,
                       .ResVar = &groups,
                       .ResValD = validD,
                       .ResValA = validA,
                       .ResBufor = resNo}),
            STATRESOK);

  const sim::TerminalGroup two = controller_->TerminalGroupState(2);
  // sterDigiDir stores the given byte as it is, replacing 0x3C.
  EXPECT_EQ(two.digital, 0x0F);
  EXPECT_EQ(two.analog,
            (std::array<std::int32_t, 8>{-10000, -5000, 0, 5000, 10000, 15000, 20000, 25000}));
  // sterDigiXor flips the given bits: 0xF0 ^ 0x11 = 0xE1. sterAnalNone leaves the stored 10000
  // alone, so the 99.0 in anal[8] never arrives.
  EXPECT_EQ(controller_->TerminalGroupState(6).digital, 0xF0 ^ 0x11);
  EXPECT_EQ(controller_->TerminalGroupState(6).analog[0], 10000);

  EXPECT_EQ(groups, 2);
  EXPECT_EQ(resNo[0], 2);
  EXPECT_EQ(resNo[1], 6);
  EXPECT_TRUE(validD[0]);
  EXPECT_FALSE(validD[1]);
  EXPECT_TRUE(validA[0]);
  EXPECT_TRUE(validA[1]);
  for (std::size_t j = 0; j < 8; ++j) {
    // 0x0F read back lowest bit first gives true for entries 0 to 3 only. Group 6's entries 8 to
    // 15 keep the true they were filled with, because its digital state is not valid.
    EXPECT_EQ(resDigi[j], j < 4) << j;
    EXPECT_TRUE(resDigi[8 + j]) << j;
    EXPECT_EQ(resAnal[j], anal[j]) << j;
  }
  // Group 6's stored 10000, 20000 and -1 come back as 1.0, 2.0 and -0.0001, one unit per 10000.
  EXPECT_EQ(resAnal[8], 1.0f);
  EXPECT_EQ(resAnal[9], 2.0f);
  EXPECT_EQ(resAnal[15], -0.0001f);
}

TEST_F(EngineSimBlocks, ExpansionWriteReachesTheModule) {
  TExm16 record{};
  SetSpeed(record, 9600);
  SetTime(record, 15, -2);
  record.I2CAddr = 0x48;
  std::array<std::uint8_t, kExm16Size> bytes{};
  std::memcpy(bytes.data(), &record, bytes.size());
  const auto id = engine_.AddTaskExtSave(kHost, Port(), kPresetPassword, 5, bytes, true);
  ASSERT_EQ(WaitFinal(engine_, id), STATRESOK);

  EXPECT_EQ(controller_->RequestCount(0x21), 1u);  // module 5 wraps to 1
  const auto kept = controller_->ExpansionModule(1);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, bytes);
  // Taken low byte first, these two bytes are 0x2580 = 9600, the value given to SetSpeed.
  EXPECT_EQ((*kept)[64], 0x80);
  EXPECT_EQ((*kept)[65], 0x25);
}

// Each fault in turn, on one engine whose worker keeps serving after every failure.
TEST_F(EngineSimBlocks, FaultsReachEveryFailureStatus) {
  using Queue = std::function<std::int32_t(TCommTask&, std::uint16_t)>;
  // These are static so the capture-free lambdas below can name them. All bytes are zero, because
  // only the answer path is being tested.
  static const std::array<std::uint8_t, kKVAConfigSize> kSettings{};
  static const std::array<std::uint8_t, kKVATextSize> kTexts{};
  static const std::array<std::uint8_t, kKVBConfigSize> kKvbSettings{};
  static const std::array<std::uint8_t, kExm16Size> kExt{};
  const Queue kvaSettRead = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVASettRead(kHost, port, kPresetPassword, true);
  };
  const Queue kvaSettSave = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVASettSave(kHost, port, kPresetPassword, kSettings, true);
  };
  const Queue kvaTextSave = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVATextSave(kHost, port, kPresetPassword, kTexts, true);
  };
  const Queue kvbSettRead = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVBSettRead(kHost, port, kPresetPassword, true);
  };
  const Queue kvbSettSave = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVBSettSave(kHost, port, kPresetPassword, kKvbSettings, true);
  };
  const Queue kvbVarsRead = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVBVarsRead(kHost, port, kPresetPassword, true);
  };
  const Queue ext = [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskExtSave(kHost, port, kPresetPassword, 2, kExt, true);
  };
  const Queue terminal = [](TCommTask& e, std::uint16_t port) {
    const std::array<std::uint8_t, 8> no = {3};
    const std::array<std::uint8_t, 8> digi{};
    const std::array<TDigitalCmd, 8> digiCmd{};
    const std::array<float, 64> anal{};
    const std::array<TAnalogCmd, 8> analCmd{};
    return e.AddTaskTerminal(kHost, port, kPresetPassword, 1, no, digi, digiCmd, anal, analCmd,
                             true);
  };
  // Each case holds a name for the trace, the request code the fault is set on, the fault, and the
  // final status the task must end with.
  const struct {
    const char* name;
    Queue queue;
    std::uint8_t code;
    FaultMode fault;
    TStatus expected;
  } cases[] = {
      {"wrong echoed address in a read", kvaSettRead, 0xA0, FaultMode::WrongEcho, statResErr},
      {"wrong echoed address in a write", kvbSettSave, 0xA7, FaultMode::WrongEcho, statResErr},
      {"acknowledgement in place of a page", kvbVarsRead, 0xA8, FaultMode::Refuse, statResUnkn},
      {"acknowledgement in place of a write echo", kvaTextSave, 0xA1, FaultMode::Refuse,
       statResUnkn},
      {"page answer one byte short", kvbSettRead, 0xA6, FaultMode::WrongLength, statResUnkn},
      {"page answer with a wrong signature", kvbSettRead, 0xA6, FaultMode::WrongSignature,
       statResErr},
      {"page answer with a wrong code", kvaTextSave, 0xA1, FaultMode::WrongCode, statResErr},
      {"page never answered", kvbVarsRead, 0xA8, FaultMode::NoAnswer, statResTimeOut},
      {"page answer cut short", kvbSettRead, 0xA6, FaultMode::Truncated, statResTimeOut},
      {"preparation refused", kvaSettRead, 0xAF, FaultMode::Refuse, statResUnkn},
      {"preparation with a wrong code", kvaSettRead, 0xAF, FaultMode::WrongCode, statResUnkn},
      {"finish refused", kvaSettSave, 0xAC, FaultMode::Refuse, statResErr},
      {"finish with a wrong code", kvaSettSave, 0xAC, FaultMode::WrongCode, statResErr},
      {"finish one byte long", kvaSettSave, 0xAC, FaultMode::WrongLength, statResUnkn},
      {"expansion write refused", ext, 0x22, FaultMode::Refuse, statResErr},
      {"expansion write with parameter 2", ext, 0x22, FaultMode::AckParam2, statResUnkn},
      {"terminal answer with a wrong CRC", terminal, 0x43, FaultMode::WrongCrc, statResErr},
      {"terminal refused", terminal, 0x43, FaultMode::Refuse, statResUnkn},
      {"terminal answer with a wrong signature", terminal, 0x43, FaultMode::WrongSignature,
       statResUnkn},
      {"terminal connection closed", terminal, 0x43, FaultMode::CloseConnection, statResTimeOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its fault, runs one task to its final status, and clears the fault again. The
    // next case then meets only its own fault on the same worker.
    controller_->SetFault(c.code, c.fault);
    const auto id = c.queue(engine_, Port());
    EXPECT_EQ(WaitFinal(engine_, id, {}, kTransferLimit), c.expected);
    controller_->ClearFaults();
  }
  // The worker still talks to the controller afterwards.
  EXPECT_EQ(WaitFinal(engine_, terminal(engine_, Port())), STATRESOK);
  // These two final tasks succeed without faults, showing that the worker survived every failure
  // above.
  EXPECT_EQ(WaitFinal(engine_, ext(engine_, Port())), STATRESOK);
}

}  // namespace
}  // namespace trivane
