// The engine against a simulated controller on loopback: every status path over real TCP,
// and values that survive the trip both ways.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "engine_helpers.h"
#include "link/comm_task.h"
#include "link/presets.h"
#include "sim/sim_controller.h"
#include "status_printer.h"
#include "support/loopback.h"

namespace trivane {
namespace {

using testing::WaitFinal;

using testing::ClosedPort;
using testing::QuickTimeouts;
using testing::StartSimulator;

// A reference to the helper's loopback host text, so every task here names the same host text as
// the others.
constexpr auto& kHost = testing::kLoopbackHost;

// This fixture follows the same pattern as the block tests. Because engine_ is declared after
// controller_, the engine is destroyed before the simulator.
class EngineSim : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = StartSimulator();
    ASSERT_NE(controller_, nullptr);
  }
  std::uint16_t Port() const { return controller_->Port(); }

  std::unique_ptr<sim::SimController> controller_;
  TCommTask engine_{QuickTimeouts()};
};

TEST_F(EngineSim, VersionRecordComesBack) {
  std::array<std::uint8_t, 38> record{};
  const auto id = engine_.AddTaskVersion(kHost, Port(), kPresetPassword, true);
  ASSERT_EQ(WaitFinal(engine_, id, {.ResBufor = record}), STATRESOK);
  const TTrivaneVersion expected = controller_->Identity();
  // The 38-byte result is compared byte for byte with the start of the simulator's identity
  // record.
  EXPECT_EQ(std::memcmp(record.data(), &expected, record.size()), 0);
}

TEST_F(EngineSim, ValuesSurviveTheTrip) {
  const std::u16string pass = kPresetPassword;
  // The same number variable, 12, is written with -77 and then read back. This checks that a
  // negative value keeps its sign both ways.
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskSterVar(kHost, Port(), pass, 12, -77, true)),
            STATRESOK);
  std::int32_t number = 0;
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskReadVar(kHost, Port(), pass, 12, true),
                      {.ResVar = &number}),
            STATRESOK);
  EXPECT_EQ(number, -77);

  // Text characters travel as their low bytes: U+0105 arrives as 0x05.
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskSterTxt(kHost, Port(), pass, 3, u"Zb\u0105", true)),
            STATRESOK);
  EXPECT_EQ(controller_->TextVariable(3), (std::vector<std::uint8_t>{'Z', 'b', 0x05}));
  std::u16string text;
  EXPECT_EQ(
      WaitFinal(engine_, engine_.AddTaskReadTxt(kHost, Port(), pass, 3, true), {.ResTxt = &text}),
      STATRESOK);
  // The text comes back with one NUL appended, making 4 characters where 3 were sent.
  EXPECT_EQ(text, std::u16string(u"Zb\u0005\0", 4));

  EXPECT_EQ(
      WaitFinal(engine_, engine_.AddTaskSterAnalCirc(kHost, Port(), pass, u"AO1", 1.5f, true)),
      STATRESOK);
  // 1.5 is sent as fixed point at 10000 per unit, which gives 15000.
  EXPECT_EQ(controller_->AnalogOutputFixed(CircNameCalc(u"AO1")), 15000);
  controller_->SetAnalogInputFixed(CircNameCalc(u"AI1"), -1);
  float analog[1] = {0};
  bool analogValid[1] = {false};
  EXPECT_EQ(
      WaitFinal(engine_, engine_.AddTaskReadAnalCirc(kHost, Port(), pass, u"AI1", dirAnalInp, true),
                {.ResAnal = analog, .ResValA = analogValid}),
      STATRESOK);
  // The fixed value -1 read back at 10000 per unit gives -0.0001.
  EXPECT_EQ(analog[0], -0.0001f);
  EXPECT_TRUE(analogValid[0]);

  EXPECT_EQ(
      WaitFinal(engine_, engine_.AddTaskSterDigiCirc(kHost, Port(), pass, u"DO1", sterTog, true)),
      STATRESOK);
  EXPECT_TRUE(controller_->DigitalOutput(CircNameCalc(u"DO1")));

  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskHttpOn(kHost, Port(), pass, true)), STATRESOK);
  EXPECT_TRUE(controller_->WebServerOn());
}

// A password the simulator rejects draws an acknowledgement that signals refusal. For commands
// whose normal answer is an acknowledgement, this ends as statResErr.
TEST_F(EngineSim, WrongPasswordIsARefusal) {
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskSterVar(kHost, Port(), u"9999", 1, 1, true)),
            statResErr);
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskHttpOff(kHost, Port(), u"9999", true)), statResErr);
  // The identification answer has its own length rule: an acknowledgement is not understood.
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskVersion(kHost, Port(), u"9999", true)), statResUnkn);
}

TEST_F(EngineSim, FaultsReachEveryFinalStatus) {
  struct Case {
    sim::FaultMode fault;
    TStatus expected;
  };
  const Case cases[] = {
      {sim::FaultMode::None, STATRESOK},
      {sim::FaultMode::Refuse, statResUnkn},  // an acknowledgement in place of the record
      {sim::FaultMode::WrongLength, statResUnkn},
      {sim::FaultMode::WrongCode, statResErr},
      {sim::FaultMode::WrongSignature, statResErr},
      {sim::FaultMode::NoAnswer, statResTimeOut},
      {sim::FaultMode::Truncated, statResTimeOut},
      {sim::FaultMode::CloseConnection, statResTimeOut},
  };
  for (const auto& c : cases) {
    // Every case uses the version request, 0xAA, and the same engine and worker. A later case
    // therefore also shows that the worker recovered from the earlier fault.
    controller_->SetFault(0xAA, c.fault);
    const auto id = engine_.AddTaskVersion(kHost, Port(), kPresetPassword, true);
    EXPECT_EQ(WaitFinal(engine_, id), c.expected) << sim::FaultModeName(c.fault);
  }
  // After all of that the same worker still talks to the controller.
  controller_->ClearFaults();
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskVersion(kHost, Port(), kPresetPassword, true)),
            STATRESOK);
}

TEST_F(EngineSim, EchoMismatchAndOddAcknowledgement) {
  // Here a wrong echo on a single-value read ends as statResUnkn. In the block tests, a wrong echo
  // on a page ended as statResErr.
  controller_->SetFault(0x12, sim::FaultMode::WrongEcho);
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskReadDigiCirc(kHost, Port(), kPresetPassword, u"I1",
                                                           dirDigiInp, true)),
            statResUnkn);
  controller_->SetFault(0x14, sim::FaultMode::AckParam2);
  EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskSterVar(kHost, Port(), kPresetPassword, 1, 1, true)),
            statResUnkn);
}

TEST_F(EngineSim, KeepAliveOffConnectsPerExchange) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(WaitFinal(engine_, engine_.AddTaskVersion(kHost, Port(), kPresetPassword, false)),
              STATRESOK);
  }
  // With keep-alive off, each of the three version requests arrives on a new connection.
  EXPECT_EQ(controller_->ConnectionsAccepted(), 3u);
}

TEST_F(EngineSim, TwoHostTextsForOneControllerAreTwoWorkers) {
  engine_.AddTaskVersion(kHost, Port(), kPresetPassword, true);
  const auto id = engine_.AddTaskVersion(u"localhost", Port(), kPresetPassword, true);
  EXPECT_EQ(WaitFinal(engine_, id), STATRESOK);
  EXPECT_EQ(engine_.WorkerCount(), 2u);
}

TEST(EngineNoController, NothingListeningIsATimeOut) {
  TCommTask engine;  // the real client with its 5000 ms time-outs: a refusal comes at once
  const auto id = engine.AddTaskVersion(kHost, ClosedPort(), kPresetPassword, true);
  EXPECT_EQ(WaitFinal(engine, id), statResTimeOut);
}

TEST(EngineNoController, DestroyingTheEngineStopsItsWorkers) {
  sim::SimOptions options;
  // The version request is never answered, so the worker sits in its read until the engine stops
  // it.
  options.faults[0xAA] = sim::FaultMode::NoAnswer;
  const auto controller = StartSimulator(options);
  ASSERT_NE(controller, nullptr);
  auto engine = std::make_unique<TCommTask>(QuickTimeouts());
  engine->AddTaskVersion(kHost, controller->Port(), kPresetPassword, true);
  while (controller->RequestCount(0xAA) == 0) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  engine.reset();
  // The worker's read (300 ms) was cut short rather than waited out, and the worker is gone:
  // nothing more reaches the controller.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // After 400 ms the count is still 1, so no worker retried or sent anything more once the engine
  // was gone.
  EXPECT_EQ(controller->RequestCount(0xAA), 1u);
}

}  // namespace
}  // namespace trivane
