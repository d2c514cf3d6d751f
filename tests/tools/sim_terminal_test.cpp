// The terminal exchange of the simulator: group state applied by each command, the answer
// frame with its CRC, refusals of requests a client must not send, and the CRC fault.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Analog = std::array<std::int32_t, 8>;

const std::uint32_t kHash = HashPassCalc(u"1234");

// One 36-byte group block; the same layout goes both ways.
struct Block {
  std::uint8_t no = 0;
  std::uint8_t digital = 0;
  std::uint8_t digitalByte = 0;  // the command in a request, 1 for a valid state in an answer
  Analog analog{};
  std::uint8_t analogByte = 0;  // the command in a request, 0xFF for valid values in an answer
};

// Count byte, blocks, final byte, with the CRC in front: the payload of either direction.
Bytes Payload(const std::vector<Block>& blocks, std::uint8_t count, std::uint8_t last = 0) {
  Bytes p(4, 0);
  p.push_back(count);
  for (const Block& b : blocks) {
    p.insert(p.end(), {b.no, b.digital, b.digitalByte});
    for (const std::int32_t v : b.analog) {
      std::uint8_t be[4];
      PutU32BE(be, static_cast<std::uint32_t>(v));
      p.insert(p.end(), be, be + 4);
    }
    p.push_back(b.analogByte);
  }
  p.push_back(last);
  PutU32BE(p.data(), CalcCrc32UnAligned(std::span(p).subspan(4)));
  return p;
}

std::uint8_t CodeFor(std::uint8_t base, const std::vector<Block>& blocks) {
  return static_cast<std::uint8_t>(base + (blocks.size() == 1 ? blocks[0].no : 0));
}

Bytes Request(const std::vector<Block>& blocks) {
  return BuildRequest(kHash, CodeFor(0x40, blocks), 0,
                      Payload(blocks, static_cast<std::uint8_t>(blocks.size() - 1)));
}

Bytes Answer(const std::vector<Block>& blocks) {
  return BuildAnswer(CodeFor(0x50, blocks), 0,
                     Payload(blocks, static_cast<std::uint8_t>(blocks.size() - 1)));
}

Block Valid(std::uint8_t no, std::uint8_t digital, Analog analog) {
  return {no, digital, 1, analog, 0xFF};
}

const Analog kOld = {1, -2, 3, -4, 5, -6, 7, -8};
const Analog kNew = {15000, -1, 0, 2147483647, -2147483647 - 1, 10000, 312, 938};

class SimTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    SimOptions options;
    options.port = 0;
    sim_ = std::make_unique<SimController>(options);
    for (std::uint8_t g = 0; g < 8; ++g) {
      sim_->SetTerminalGroup(g, {static_cast<std::uint8_t>(0xCA ^ g), kOld});
    }
    ASSERT_TRUE(sim_->Start());
    client_ = std::make_unique<testing::RawClient>(sim_->Port());
  }

  std::unique_ptr<SimController> sim_;
  std::unique_ptr<testing::RawClient> client_;
};

TEST_F(SimTerminal, EachCommandAppliesToItsGroup) {
  const std::uint8_t mask = 0x56;
  const struct {
    const char* name;
    std::uint8_t digiCmd;
    std::uint8_t analCmd;
    std::uint8_t digital;  // the group's state afterwards, from 0xCD (0xCA ^ 7)
    Analog analog;
  } cases[] = {
      {"none", 0, 0, 0xCD, kOld},       {"direct", 1, 0, 0x56, kOld},
      {"or", 2, 0, 0xCD | 0x56, kOld},  {"and", 3, 0, 0xCD & 0x56, kOld},
      {"xor", 4, 0, 0xCD ^ 0x56, kOld}, {"analog only", 0, 255, 0xCD, kNew},
      {"both", 1, 255, 0x56, kNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->SetTerminalGroup(7, {0xCD, kOld});
    const Bytes answer = client_->Exchange(Request({{7, mask, c.digiCmd, kNew, c.analCmd}}));
    EXPECT_EQ(answer.size(), 58u);
    EXPECT_EQ(answer, Answer({Valid(7, c.digital, c.analog)}));
    EXPECT_EQ(sim_->TerminalGroupState(7), (TerminalGroup{c.digital, c.analog}));
  }
  EXPECT_EQ(sim_->TerminalGroupState(6), (TerminalGroup{0xCA ^ 6, kOld}));
}

TEST_F(SimTerminal, SeveralGroupsAnswerInRequestOrder) {
  const std::vector<Block> request = {
      {5, 0xF0, 1, kNew, 255},
      {0, 0x0F, 2, kNew, 0},
      {5, 0x01, 4, {}, 0},  // the same group again: applied after the first
  };
  const Bytes answer = client_->Exchange(Request(request));
  const std::uint8_t five = 0xF0 ^ 0x01;
  EXPECT_EQ(answer,
            Answer({Valid(5, five, kNew), Valid(0, 0xCA | 0x0F, kOld), Valid(5, five, kNew)}));
  EXPECT_EQ(answer[12], 0x50);
  EXPECT_EQ(answer[20], 2);

  // All eight groups: the largest request and answer.
  std::vector<Block> all;
  std::vector<Block> expected;
  for (std::uint8_t g = 0; g < 8; ++g) {
    all.push_back({g, g, 1, kNew, 255});
    expected.push_back(Valid(g, g, kNew));
  }
  const Bytes request8 = Request(all);
  EXPECT_EQ(request8.size(), 310u);
  const Bytes answer8 = client_->Exchange(request8);
  EXPECT_EQ(answer8.size(), 310u);
  EXPECT_EQ(answer8, Answer(expected));
}

TEST_F(SimTerminal, AnswerMarksGroupsAsTheTestSetsThem) {
  sim_->SetTerminalGroup(2, {0x81, kOld, false, true});
  sim_->SetTerminalGroup(3, {0x18, kOld, true, false});
  const Bytes answer = client_->Exchange(Request({{2, 0, 0, {}, 0}, {3, 0, 0, {}, 0}}));
  EXPECT_EQ(answer, Answer({{2, 0x81, 0, kOld, 0xFF}, {3, 0x18, 1, kOld, 0x00}}));
}

TEST_F(SimTerminal, RequestsAClientMustNotSendAreRefused) {
  const Block one{3, 0xFF, 1, kNew, 255};
  const auto frame = [](std::uint8_t code, Bytes payload) {
    return BuildRequest(kHash, code, 0, payload);
  };
  Bytes badCrc = Request({one});
  badCrc[19] ^= 0x80;
  Bytes shortOfAGroup = Payload({one}, 0);
  shortOfAGroup.erase(shortOfAGroup.begin() + 10);
  PutU32BE(shortOfAGroup.data(), CalcCrc32UnAligned(std::span(shortOfAGroup).subspan(4)));
  const struct {
    const char* name;
    Bytes request;
  } cases[] = {
      {"wrong CRC", badCrc},
      {"count of two with one group", frame(0x40, Payload({one}, 1))},
      {"count of one with two groups", frame(0x40, Payload({one, one}, 0))},
      {"count of nine", frame(0x40, Payload(std::vector<Block>(9, one), 8))},
      {"count byte 0xFF", frame(0x43, Payload({one}, 0xFF))},
      {"final byte not zero", frame(0x43, Payload({one}, 0, 1))},
      {"one group under another group's code", frame(0x44, Payload({one}, 0))},
      {"one group under the plain code", frame(0x40, Payload({one}, 0))},
      {"two groups under a group's code", frame(0x43, Payload({one, one}, 1))},
      {"group number 8", frame(0x40, Payload({one, {8, 0, 0, {}, 0}}, 1))},
      {"digital command 5", frame(0x43, Payload({{3, 0xFF, 5, kNew, 255}}, 0))},
      {"analog command 1", frame(0x43, Payload({{3, 0xFF, 1, kNew, 1}}, 0))},
      {"shorter than one group", frame(0x43, shortOfAGroup)},
      {"only a CRC", frame(0x43, Bytes(4, 0xFF))},
      {"empty", frame(0x43, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client_->Exchange(c.request), BuildAnswer(0x08, 0));
  }
  // Nothing was applied, not even the valid group ahead of an invalid one.
  EXPECT_EQ(sim_->TerminalGroupState(3), (TerminalGroup{0xCA ^ 3, kOld}));
  EXPECT_EQ(client_->Exchange(Request({one})), Answer({Valid(3, 0xFF, kNew)}));
}

TEST_F(SimTerminal, FaultsShapeTheAnswer) {
  const std::vector<Block> request = {{4, 0x11, 1, kNew, 255}};
  const Bytes healthy = Answer({Valid(4, 0x11, kNew)});

  sim_->SetFault(0x44, FaultMode::WrongCrc);
  Bytes spoiled = healthy;
  spoiled[16] ^= 0x01;
  EXPECT_EQ(client_->Exchange(Request(request)), spoiled);
  // The command was carried out; only its answer is spoiled.
  EXPECT_EQ(sim_->TerminalGroupState(4), (TerminalGroup{0x11, kNew}));

  // Without an echo of its own, a wrong echo leaves the answer alone.
  sim_->SetFault(0x44, FaultMode::WrongEcho);
  EXPECT_EQ(client_->Exchange(Request(request)), healthy);

  sim_->SetFault(0x44, FaultMode::Refuse);
  EXPECT_EQ(client_->Exchange(Request({{4, 0x22, 1, kOld, 255}})), BuildAnswer(0x08, 0));
  EXPECT_EQ(sim_->TerminalGroupState(4), (TerminalGroup{0x11, kNew}));

  // A fault on the plain code does not touch single-group requests of other codes.
  sim_->ClearFaults();
  sim_->SetFault(0x40, FaultMode::WrongCrc);
  EXPECT_EQ(client_->Exchange(Request(request)), healthy);
}

}  // namespace
}  // namespace trivane::sim
