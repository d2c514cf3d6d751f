// The expansion module record built from the window's choices, byte by byte, the speed field's
// refusal, the result dialogs, and programming a module of the simulated controller.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "support/loopback.h"
#include "workflow/exm16_program.h"
#include "workflow/exm16_settings.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The record's raw bytes in memory order. A vector of another length never compares equal, so
// comparing with kExm16Size bytes also checks the record's size.
Bytes BytesOf(const TExm16& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  return {p, p + sizeof record};
}

// The record of untouched controls, written out by hand: all zeros except the speed 9600
// (0x2580, low byte first) and data bits "8" (1).
Bytes DefaultRecordBytes() {
  // Nine thousand six hundred is 0x2580, stored low byte first: 0x80 at offset 64 and 0x25 at 65.
  Bytes bytes(kExm16Size, 0);
  bytes[64] = 0x80;
  bytes[65] = 0x25;
  bytes[66] = 1;
  return bytes;
}

// One choice made on the window's controls, and the bytes it must change in the record.
struct RecordCase {
  const char* name;
  std::function<void(TExm16Choices&)> choose;
  std::size_t offset;  // where the expected bytes differ from the untouched record
  Bytes expected;
};

// Each case runs as its own named test through the same body.
class Exm16Record : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Exm16Record, HoldsTheChoiceAndNothingElseChanges) {
  const RecordCase& c = GetParam();
  TExm16Choices choices;
  c.choose(choices);
  const std::optional<TExm16> record = BuildExm16(choices);
  ASSERT_TRUE(record.has_value());
  Bytes expected = DefaultRecordBytes();
  // Expected bytes are overlaid on the untouched record at the case's offset; an empty list leaves
  // the whole record as the default.
  std::copy(c.expected.begin(), c.expected.end(), expected.begin() + c.offset);
  EXPECT_EQ(BytesOf(*record), expected);
}

const RecordCase kRecordCases[] = {
    {"Untouched", [](TExm16Choices&) {}, 0, {}},
    {"RomShortHex",
     [](TExm16Choices& c) { c.Rom1[0] = u"28FF6A"; },
     3,
     {0x28, 0xFF, 0x6A, 0, 0, 0, 0, 0}},
    {"RomPairNotHex",
     [](TExm16Choices& c) { c.Rom2[2] = u"28G1"; },
     43,
     {0x28, 0, 0, 0, 0, 0, 0, 0}},
    {"RomLowerCaseFull",
     [](TExm16Choices& c) { c.Rom1[1] = u"0123456789abcdef"; },
     11,
     {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
    // Only as much as the edit takes counts; the rest never reaches another field.
    {"RomLongerThanTheEdit",
     [](TExm16Choices& c) { c.Rom2[0] = u"11223344556677889900AA"; },
     27,
     {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x00}},
    {"RomBlankAndSignPairs",
     [](TExm16Choices& c) { c.Rom1[2] = u" 1+1-1ą1FF"; },
     19,
     {0, 0, 0, 0, 0xFF, 0, 0, 0}},
    {"AnalogMode", [](TExm16Choices& c) { c.AnalogMode[2] = 6; }, 2, {6}},
    {"DigitalPort6Pwm", [](TExm16Choices& c) { c.DigitalMode[3] = 1; }, 54, {1}},
    {"OutputPwmPort5", [](TExm16Choices& c) { c.OutputMap[2] = 19; }, 57, {254}},
    {"OutputPwmPort3And6",
     [](TExm16Choices& c) {
       // OutputMap[0] sits at offset 55 and OutputMap[7] at 62, so one case covers both ends of
       // the map.
       c.OutputMap[0] = 17;
       c.OutputMap[7] = 20;
     },
     55,
     {252, 0, 0, 0, 0, 0, 0, 255}},
    {"OutputDmx16", [](TExm16Choices& c) { c.OutputMap[1] = 16; }, 56, {16}},
    {"OutputOff", [](TExm16Choices& c) { c.OutputMap[1] = 0; }, 56, {0}},
    {"SerialDmx", [](TExm16Choices& c) { c.SerialMode = 2; }, 63, {2}},
    {"Speed19200", [](TExm16Choices& c) { c.Speed = u"19200"; }, 64, {0x00, 0x4B}},
    {"SpeedNotAnInteger", [](TExm16Choices& c) { c.Speed = u"abc"; }, 64, {0x80, 0x25}},
    {"SpeedEmpty", [](TExm16Choices& c) { c.Speed = u""; }, 64, {0x80, 0x25}},
    {"SpeedDecimalPoint", [](TExm16Choices& c) { c.Speed = u"1200.5"; }, 64, {0x80, 0x25}},
    {"SpeedWithBlanks", [](TExm16Choices& c) { c.Speed = u" 300 "; }, 64, {0x2C, 0x01}},
    {"SpeedTop", [](TExm16Choices& c) { c.Speed = u"65535"; }, 64, {0xFF, 0xFF}},
    {"SpeedZero", [](TExm16Choices& c) { c.Speed = u"0"; }, 64, {0x00, 0x00}},
    {"DataBits7", [](TExm16Choices& c) { c.DataBits = 0; }, 66, {0}},
    {"ParitySpace", [](TExm16Choices& c) { c.Parity = 4; }, 67, {4}},
    {"StopBits1_5", [](TExm16Choices& c) { c.StopBits = 1; }, 68, {1}},
    {"ModuleNumber4", [](TExm16Choices& c) { c.ModuleNumber = 3; }, 69, {3}},
    // The target module travels in the frame code, not in the record.
    {"TargetModule", [](TExm16Choices& c) { c.TargetModule = 3; }, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Exm16Record, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Exm16OutputMap, ItemsAndTheirCodes) {
  const struct {
    int index;
    std::u16string_view item;
    std::uint8_t code;
  } cases[] = {{0, u"Wyłączone", 0},
               {1, u"DMX Kanał 1", 1},
               {16, u"DMX Kanał 16", 16},
               {17, u"PWM Port 3", 252},
               {19, u"PWM Port 5", 254},
               {20, u"PWM Port 6", 255},
               {21, u"", 0},
               {-1, u"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // The item lookup takes an unsigned index, so the negative case checks the code alone.
    if (c.index >= 0) {
      EXPECT_EQ(ExmOutputMapItem(static_cast<std::size_t>(c.index)), c.item);
    }
    EXPECT_EQ(A_MapCalculate(c.index), c.code);
  }
}

TEST(Exm16Speed, IntegersOutsideTheFieldAreRefused) {
  // Integers above 65535 or below 0, however long, are refused outright, and the whole record is
  // refused with them; blanks around them do not help.
  for (const std::u16string_view text :
       {u"115200", u"65536", u"-1", u"99999999999999999999999", u" 70000 "}) {
    TExm16Choices choices;
    choices.Speed = text;
    EXPECT_EQ(ReadExmSpeed(text), std::nullopt);
    EXPECT_FALSE(BuildExm16(choices).has_value());
  }
  // Not integers at all: the default, as before.
  EXPECT_EQ(ReadExmSpeed(u"115200x"), kExmFallbackSpeed);
  EXPECT_EQ(ReadExmSpeed(u"-"), kExmFallbackSpeed);
}

TEST(Exm16Dialog, FinalStatusesOnly) {
  using K = TExm16DialogKind;
  // Only final statuses produce a dialog; the free, waiting and in-progress statuses give none.
  EXPECT_EQ(Exm16DialogFor(statFree), std::nullopt);
  EXPECT_EQ(Exm16DialogFor(statWait), std::nullopt);
  EXPECT_EQ(Exm16DialogFor(statProgress), std::nullopt);
  EXPECT_EQ(Exm16DialogFor(statResTimeOut), (TExm16Dialog{K::Warning, kMsgExmNoAnswer}));
  EXPECT_EQ(Exm16DialogFor(statResUnkn), (TExm16Dialog{K::Error, kMsgExmCommError}));
  EXPECT_EQ(Exm16DialogFor(statResErr), (TExm16Dialog{K::Error, kMsgExmCommError}));
  EXPECT_EQ(Exm16DialogFor(STATRESOK), (TExm16Dialog{K::Information, kMsgExmSent}));
}

// Far above an exchange on loopback, far below the test time-out.
constexpr auto kRunWait = std::chrono::seconds(10);
// The save codes for the four modules follow on from this one, kExtSave0 to kExtSave0 + 3.
constexpr std::uint8_t kExtSave0 = Code(Cmd::ExtSave0);

class Exm16Programming : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts its own simulated controller.
    controller_ = testing::StartSimulator();
    ASSERT_NE(controller_, nullptr);
  }

  TWorkflow::TConnectionSource Connection() const {
    // The simulator's port is captured by value when the source is made, and each call builds the
    // same connection from it.
    return [port = controller_->Port()] {
      return TConnection{testing::kLoopbackHost, port, u"1234", true};
    };
  }

  // Polls as Timer1 does until the task has ended; gives the last reaction.
  TExm16Reaction RunToEnd(TExm16Reaction reaction) {
    const auto deadline = std::chrono::steady_clock::now() + kRunWait;
    // The deadline bounds the loop, so the last reaction can still be polling; the caller's checks
    // catch that.
    while (reaction.Polling && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(TWorkflow::kPollIntervalMs));
      reaction = programming_.Poll();
    }
    return reaction;
  }

  std::uint64_t ExtSaveRequests() const {
    // Counts requests across all four module save codes, so a frame sent to any module is counted.
    std::uint64_t n = 0;
    for (std::uint8_t m = 0; m < 4; ++m) n += controller_->RequestCount(kExtSave0 + m);
    return n;
  }

  std::unique_ptr<sim::SimController> controller_;
  // engine_ is declared before programming_, so the task that programming_ uses outlives it.
  TCommTask engine_{testing::QuickTimeouts()};
  TExm16Programming programming_;
};

TEST_F(Exm16Programming, Module4GoesOutAsCode0x23WithTheRecord) {
  TExm16Choices choices;
  // Module index 3 is the fourth module, and it is sent as frame code 0x23.
  choices.TargetModule = 3;
  choices.Rom1[0] = u"28FF6A";
  choices.Speed = u"19200";
  const TExm16Reaction started = programming_.Start(engine_, choices, Connection());
  EXPECT_TRUE(started.Polling);
  // Starting a valid record shows no dialog; the result arrives only at the end of the run.
  EXPECT_FALSE(started.Dialog.has_value());
  const TExm16Reaction end = RunToEnd(started);
  EXPECT_FALSE(end.Polling);
  EXPECT_EQ(end.Dialog, (TExm16Dialog{TExm16DialogKind::Information, kMsgExmSent}));

  const Bytes frame = controller_->LastRequest(0x23);
  // The frame is the header followed by exactly one record, with nothing added after it.
  ASSERT_EQ(frame.size(), kFrameHeaderSize + kExm16Size);
  EXPECT_EQ(frame[kFrameCodeOffset], 0x23);
  const Bytes sent(frame.begin() + kFrameHeaderSize, frame.end());
  // The payload must be the very record the programming built from the choices.
  EXPECT_EQ(sent, BytesOf(programming_.Exm16()));
  EXPECT_EQ(Bytes(sent.begin() + 3, sent.begin() + 11), (Bytes{0x28, 0xFF, 0x6A, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(sent.begin() + 64, sent.begin() + 66), (Bytes{0x00, 0x4B}));
  // Exactly one save request reached any module, and the first module of the simulator holds
  // nothing.
  EXPECT_EQ(ExtSaveRequests(), 1u);
  EXPECT_FALSE(controller_->ExpansionModule(0).has_value());
}

TEST_F(Exm16Programming, ARefusedSpeedSendsNothing) {
  TExm16Choices choices;
  choices.Speed = u"115200";
  const TExm16Reaction reaction = programming_.Start(engine_, choices, Connection());
  // A refused speed ends the task at once, with a warning, and no worker is started.
  EXPECT_FALSE(reaction.Polling);
  EXPECT_EQ(reaction.Dialog, (TExm16Dialog{TExm16DialogKind::Warning, kMsgExmSpeedRange}));
  EXPECT_EQ(engine_.WorkerCount(), 0u);
  // The wait gives a request time to arrive before it is checked that none came.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ExtSaveRequests(), 0u);
}

}  // namespace
}  // namespace trivane
