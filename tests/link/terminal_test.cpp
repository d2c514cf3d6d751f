// Terminal exchange frames and answer judging.

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "link/checksum.h"
#include "link/comm_task.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "status_printer.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeLine;
using testing::FakeTransport;

// One answer group as laid out on the wire: number, digital states, digital validity, eight raw
// fixed-point values and analog validity, 36 bytes in all.
struct Group {
  std::uint8_t no, digi, digiValid;
  std::int32_t analog[8];
  std::uint8_t analogValid;
};

// An answer frame; `count` is the count byte as sent, whatever the groups given.
Bytes TerminalAnswer(const std::vector<Group>& groups, std::uint8_t count, bool spoilCrc = false) {
  // The first four bytes hold the CRC and are filled in once the rest is built.
  Bytes payload(4, 0);
  payload.push_back(count);
  for (const auto& g : groups) {
    payload.insert(payload.end(), {g.no, g.digi, g.digiValid});
    for (auto v : g.analog) {
      std::uint8_t be[4];
      PutU32BE(be, static_cast<std::uint32_t>(v));
      payload.insert(payload.end(), be, be + 4);
    }
    payload.push_back(g.analogValid);
  }
  payload.push_back(0);
  // The CRC covers everything after its own four bytes. spoilCrc flips the lowest bit, so only the
  // CRC check fails.
  PutU32BE(payload.data(), CalcCrc32UnAligned(std::span(payload).subspan(4)) ^ (spoilCrc ? 1 : 0));
  return BuildAnswer(0x50, 0, payload);
}

// A connected fake line with short reads, and a task already in progress as the worker would hand
// it over.
struct Rig {
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  FakeTransport client{line};
  TTerminalTask task;
  explicit Rig(Bytes answer) {
    line->readTimeout = std::chrono::milliseconds(20);
    line->responder = [answer](const Bytes&) { return answer; };
    client.Connect();
    task.StoreStatus(statProgress);
  }
  TStatus Run() {
    TerminalRun(task, client);
    return task.LoadStatus();
  }
  // at(0) throws if the exchange sent nothing.
  const Bytes& Request() { return line->requests.at(0); }
};

// The analog values 10000, -1 and 25000 read back as 1.0, -0.0001 and 2.5.
const Group kGroup{3, 0x81, 1, {10000, -1, 0, 0, 0, 0, 0, 25000}, 0xFF};

// A request is 22 + 36 × groups bytes: header, CRC, count byte, groups and a closing zero. Multi
// 0, 1 and 9 send one group under 0x45. Multi 2 gives 94 bytes and multi 8 gives 310, both under
// 0x40.
TEST(TerminalRequest, SizesCodesAndCrc) {
  struct Case {
    std::uint8_t multi;
    std::size_t size;
    std::uint8_t code;
  };
  const Case cases[] = {{1, 58, 0x45}, {0, 58, 0x45}, {9, 58, 0x45}, {2, 94, 0x40}, {8, 310, 0x40}};
  for (const auto& c : cases) {
    Rig rig(TerminalAnswer({kGroup}, 0));
    rig.task.Multi = c.multi;
    rig.task.No = {13, 1, 2, 3, 4, 5, 6, 7};  // 13 AND 7 = 5
    rig.task.DigiOut[0] = 0xA5;
    rig.task.DigiCmd[0] = sterDigiDir;
    rig.task.AnalOut[0] = 1.5f;
    rig.task.AnalCmd[0] = sterAnalAll;
    rig.Run();
    const Bytes& r = rig.Request();
    ASSERT_EQ(r.size(), c.size) << int(c.multi);
    EXPECT_EQ(r[kFrameCodeOffset], c.code) << int(c.multi);
    // The length field counts everything after the 16-byte header.
    EXPECT_EQ(GetU16BE(&r[14]), c.size - 16);
    // The count byte is groups minus one; for 58 bytes, (58 − 22) / 36 − 1 = 0.
    EXPECT_EQ(r[20], (c.size - 22) / 36 - 1);
    EXPECT_EQ(GetU32BE(&r[16]), CalcCrc32UnAligned(std::span(r).subspan(20)));
    EXPECT_EQ(r[21], 5);
    EXPECT_EQ(r[22], 0xA5);
    EXPECT_EQ(r[23], sterDigiDir);
    // The first analog value, 1.5, goes as 15000.
    EXPECT_EQ(GetU32BE(&r[24]), 15000u);
    // Byte 56 is the last byte of the first group, 21 + 35.
    EXPECT_EQ(r[56], 0xFF);
    EXPECT_EQ(r.back(), 0);
  }
}

// A bad CRC gives statResErr; any other malformed answer gives statResUnkn.
TEST(TerminalAnswerJudging, Table) {
  Bytes shortAnswer = TerminalAnswer({kGroup}, 0);
  shortAnswer.pop_back();
  // The length field is set to the shortened size, so the frame itself is consistent and only the
  // group content is too short.
  PutU16BE(&shortAnswer[14], static_cast<std::uint16_t>(shortAnswer.size() - 16));
  Bytes wrongCode = TerminalAnswer({kGroup}, 0);
  wrongCode[12] = 0x60;
  Bytes wrongParam = TerminalAnswer({kGroup}, 0);
  wrongParam[13] = 1;
  struct Case {
    const char* what;
    Bytes answer;
    TStatus expected;
  };
  const Case cases[] = {
      {"one group", TerminalAnswer({kGroup}, 0), STATRESOK},
      {"count 0xFF is one group", TerminalAnswer({kGroup}, 0xFF), STATRESOK},
      {"wrong CRC", TerminalAnswer({kGroup}, 0, true), statResErr},
      {"shorter than one group", shortAnswer, statResUnkn},
      {"code outside 0x5X", wrongCode, statResUnkn},
      {"parameter not 0", wrongParam, statResUnkn},
      {"count announces more groups than sent", TerminalAnswer({kGroup}, 2), statResUnkn},
      {"acknowledgement", BuildAnswer(kAckCode, 1), statResUnkn},
  };
  for (const auto& c : cases) {
    Rig rig(c.answer);
    EXPECT_EQ(rig.Run(), c.expected) << c.what;
  }
}

TEST(TerminalResults, ValidityDecidesWhatIsHandedOut) {
  Group digitalInvalid = kGroup;
  digitalInvalid.no = 6;
  digitalInvalid.digiValid = 0;
  Group analogInvalid = kGroup;
  analogInvalid.no = 1;
  analogInvalid.analogValid = 0;

  auto line = std::make_shared<FakeLine>();
  // A count byte of 1 announces two groups.
  line->responder = [&](const Bytes&) {
    return TerminalAnswer({digitalInvalid, analogInvalid}, 1);
  };
  // The engine builds every connection through this factory, so its worker talks to the shared
  // fake line.
  TCommTask engine(
      [&](std::u16string_view, std::uint16_t) { return std::make_unique<FakeTransport>(line); });
  const std::array<std::uint8_t, 8> no{6, 1};
  const std::array<std::uint8_t, 8> digi{};
  const std::array<TDigitalCmd, 8> digiCmd{};
  const std::array<float, 64> analog{};
  const std::array<TAnalogCmd, 8> analogCmd{};
  const auto id =
      engine.AddTaskTerminal(u"h", 1, u"p", 2, no, digi, digiCmd, analog, analogCmd, true);

  std::int32_t groups = 0;
  std::array<std::uint8_t, 8> groupNo{};
  std::array<bool, 64> states;
  states.fill(true);
  std::array<float, 64> values;
  values.fill(7.0f);
  std::array<bool, 8> validD{}, validA{};
  TStatus s;
  // Polls, without sleeping, until the worker reports a final status.
  do {
    s = engine.GetTaskStatus(id, {.ResDigi = states,
                                  .ResAnal = values,
                                  .ResVar = &groups,
                                  .ResValD = validD,
                                  .ResValA = validA,
                                  .ResBufor = groupNo});
  } while (!IsFinalStatus(s));
  ASSERT_EQ(s, STATRESOK);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(groupNo[0], 6);
  EXPECT_EQ(groupNo[1], 1);
  EXPECT_FALSE(validD[0]);
  EXPECT_TRUE(validA[0]);
  EXPECT_TRUE(validD[1]);
  EXPECT_FALSE(validA[1]);
  EXPECT_TRUE(states[0]);  // group 0's digital entries keep what the caller had
  // Fixed-point values of the first group: 10000 reads as 1.0.
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[1], -0.0001f);
  EXPECT_EQ(values[7], 2.5f);
  EXPECT_TRUE(states[8]);  // 0x81: points 0 and 7 of the second group
  EXPECT_FALSE(states[9]);
  EXPECT_TRUE(states[15]);
  EXPECT_EQ(values[8], 7.0f);  // the second group's analog values were not valid
}

}  // namespace
}  // namespace trivane
