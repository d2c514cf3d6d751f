// Every short command against a running simulator: the exact answer frame and what the
// command did to the controller's state.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The simulators in this file keep the default password and accept requests signed with this hash.
const std::uint32_t kHash = HashPassCalc(u"1234");

// Copies the TCircName bytes in order; the refused case with 7 bytes shows a name must fill the
// full TCircName width.
Bytes Name(std::u16string_view text) {
  const TCircName n = CircNameCalc(text);
  return {n.begin(), n.end()};
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Ack(std::uint8_t param) {
  return BuildAnswer(kAckCode, param);
}

// The raw in-memory bytes of the identity struct, so the expected version answer follows the
// struct layout byte for byte.
Bytes IdentityBytes(const SimController& sim) {
  const TTrivaneVersion v = sim.Identity();
  Bytes out(sizeof(v));
  std::memcpy(out.data(), &v, sizeof(v));
  return out;
}

// setup runs before Start, expected is computed from the controller after the exchange, and check
// inspects the controller's state last.
struct CommandCase {
  std::string name;
  std::function<void(SimController&)> setup;
  std::uint8_t code;
  std::uint8_t param;
  Bytes payload;
  std::function<Bytes(const SimController&)> expected;
  std::function<void(const SimController&)> check;
};

// Lets gtest print a failing case by its name rather than as a dump of its members.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes Text(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<CommandCase> Cases() {
  const auto none = [](SimController&) {};
  const auto nothing = [](const SimController&) {};
  // Wraps a fixed answer in a function that ignores the controller, for the cases whose answer
  // does not depend on it.
  const auto fixed = [](Bytes b) { return [b](const SimController&) { return b; }; };
  // Captured by value in the lambdas below, so each one keeps its own copy after Cases returns.
  const TCircName lamp = CircNameCalc(u"LAMP");
  // Code 0x10 with param 0, 1 and 2 turns an output off, on or toggles it, and any other param is
  // refused with Ack(0); an output never set counts as off, so toggling it turns it on. Inputs and
  // outputs are kept apart: setting an output leaves the input of that name off. Reads answer with
  // code plus 0x30 and echo the name or index.
  return {
      {"DigitalOn", none, 0x10, 1, Name(u"LAMP"), fixed(Ack(1)),
       [=](const SimController& s) { EXPECT_TRUE(s.DigitalOutput(lamp)); }},
      {"DigitalOff", [=](SimController& s) { s.SetDigitalOutput(lamp, true); }, 0x10, 0,
       Name(u"LAMP"), fixed(Ack(1)),
       [=](const SimController& s) { EXPECT_FALSE(s.DigitalOutput(lamp)); }},
      {"DigitalToggleOnToOff", [=](SimController& s) { s.SetDigitalOutput(lamp, true); }, 0x10, 2,
       Name(u"LAMP"), fixed(Ack(1)),
       [=](const SimController& s) { EXPECT_FALSE(s.DigitalOutput(lamp)); }},
      {"DigitalToggleUnknownTurnsOn", none, 0x10, 2, Name(u"LAMP"), fixed(Ack(1)),
       [=](const SimController& s) { EXPECT_TRUE(s.DigitalOutput(lamp)); }},
      {"DigitalSetLeavesInputAlone", none, 0x10, 1, Name(u"LAMP"), fixed(Ack(1)),
       [=](const SimController& s) { EXPECT_FALSE(s.DigitalInput(lamp)); }},
      {"DigitalUnknownCommandRefused", none, 0x10, 3, Name(u"LAMP"), fixed(Ack(0)),
       [=](const SimController& s) { EXPECT_FALSE(s.DigitalOutput(lamp)); }},
      {"DigitalShortNameRefused", none, 0x10, 1, Bytes(7, 0x41), fixed(Ack(0)), nothing},
      {"ReadInputOn", [](SimController& s) { s.SetDigitalInput(CircNameCalc(u"IN1"), true); }, 0x12,
       0, Name(u"IN1"), fixed(BuildAnswer(0x42, 1, Name(u"IN1"))), nothing},
      {"ReadInputUnknownIsOff", none, 0x12, 0, Name(u"NOSUCH"),
       fixed(BuildAnswer(0x42, 0, Name(u"NOSUCH"))), nothing},
      {"ReadInputDoesNotSeeOutput", [=](SimController& s) { s.SetDigitalOutput(lamp, true); }, 0x12,
       0, Name(u"LAMP"), fixed(BuildAnswer(0x42, 0, Name(u"LAMP"))), nothing},
      {"ReadOutputFullName",
       [](SimController& s) { s.SetDigitalOutput(CircNameCalc(u"OUTPUT08"), true); }, 0x13, 0,
       Name(u"OUTPUT08"), fixed(BuildAnswer(0x43, 1, Name(u"OUTPUT08"))), nothing},
      {"SetNumberNegative",
       none,
       0x14,
       7,
       {0xFF, 0xFF, 0xFF, 0xFE},
       fixed(Ack(1)),
       [](const SimController& s) { EXPECT_EQ(s.NumberVariable(7), -2); }},
      {"SetNumberWrongSizeRefused",
       none,
       0x14,
       7,
       {1, 2, 3},
       fixed(Ack(0)),
       [](const SimController& s) { EXPECT_EQ(s.NumberVariable(7), 0); }},
      {"ReadNumberLast",
       [](SimController& s) { s.SetNumberVariable(255, 0x12345678); },
       0x16,
       255,
       {},
       fixed(BuildAnswer(0x46, 255, Bytes{0x12, 0x34, 0x56, 0x78})),
       nothing},
      {"SetText", none, 0x15, 3, Text(std::string("abc") + '\0'), fixed(Ack(1)),
       [](const SimController& s) { EXPECT_EQ(s.TextVariable(3), Text("abc")); }},
      {"SetTextStopsAtZero", none, 0x15, 3, Text(std::string("ab\0cd\0", 6)), fixed(Ack(1)),
       [](const SimController& s) { EXPECT_EQ(s.TextVariable(3), Text("ab")); }},
      {"SetTextCutToCapacity", none, 0x15, 4, Cat(Bytes(300, 'x'), Bytes{0}), fixed(Ack(1)),
       [](const SimController& s) { EXPECT_EQ(s.TextVariable(4), Bytes(kTextCapacity, 'x')); }},
      {"SetEmptyText", [](SimController& s) { s.SetTextVariable(5, Text("old")); }, 0x15, 5,
       Bytes{0}, fixed(Ack(1)),
       [](const SimController& s) { EXPECT_TRUE(s.TextVariable(5).empty()); }},
      {"ReadText",
       [](SimController& s) { s.SetTextVariable(9, Text("hello")); },
       0x17,
       9,
       {},
       fixed(BuildAnswer(0x47, 9, Text("hello"))),
       nothing},
      {"ReadEmptyText", none, 0x17, 0, {}, fixed(BuildAnswer(0x47, 0)), nothing},
      {"ReadOversizeText",
       [](SimController& s) { s.SetTextVariable(1, Bytes(1000, 'y')); },
       0x17,
       1,
       {},
       fixed(BuildAnswer(0x47, 1, Bytes(1000, 'y'))),
       nothing},
      {"SetAnalog", none, 0x18, 0, Cat(Name(u"T1"), {0x00, 0x00, 0x3A, 0x98}), fixed(Ack(1)),
       [](const SimController& s) {
         // The four payload bytes are big-endian: 0x00003A98 is 15000, read back as 1.5, so a
         // fixed value is 10000 per unit; 2.5 likewise becomes 0x000061A8 and -1 becomes FF FF FF
         // FF.
         EXPECT_EQ(s.AnalogOutputFixed(CircNameCalc(u"T1")), 15000);
         EXPECT_FLOAT_EQ(s.AnalogOutput(CircNameCalc(u"T1")), 1.5f);
       }},
      {"SetAnalogShortRefused", none, 0x18, 0, Name(u"T1"), fixed(Ack(0)), nothing},
      {"ReadAnalogInputMinusOne",
       [](SimController& s) { s.SetAnalogInputFixed(CircNameCalc(u"AI"), -1); }, 0x1A, 0,
       Name(u"AI"), fixed(BuildAnswer(0x4A, 0, Cat(Name(u"AI"), {0xFF, 0xFF, 0xFF, 0xFF}))),
       nothing},
      {"ReadAnalogOutput", [](SimController& s) { s.SetAnalogOutput(CircNameCalc(u"AO"), 2.5f); },
       0x1B, 0, Name(u"AO"),
       fixed(BuildAnswer(0x4B, 0, Cat(Name(u"AO"), {0x00, 0x00, 0x61, 0xA8}))), nothing},
      {"Version",
       none,
       0xAA,
       0,
       {},
       [](const SimController& s) { return BuildAnswer(0xBA, 0, IdentityBytes(s)); },
       nothing},
      {"WebServerOn",
       none,
       0xE1,
       0,
       {},
       fixed(BuildAnswer(0xF1, 0)),
       [](const SimController& s) { EXPECT_TRUE(s.WebServerOn()); }},
      {"WebServerOff",
       [](SimController& s) { s.SetWebServerOn(true); },
       0xE0,
       0,
       {},
       fixed(BuildAnswer(0xF0, 0)),
       [](const SimController& s) { EXPECT_FALSE(s.WebServerOn()); }},
      {"UnknownCodeRefused", none, 0x99, 0, {}, fixed(Ack(0)), nothing},
  };
}

class SimCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SimCommandTest, AnswersWithExactFrame) {
  const CommandCase& c = GetParam();
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  c.setup(sim);
  // Port 0 lets the controller pick a free port, which Port reports once Start has succeeded.
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());
  ASSERT_TRUE(client.Connected());

  const Bytes request = BuildRequest(kHash, c.code, c.param, c.payload);
  EXPECT_EQ(client.Exchange(request), c.expected(sim));
  // Nothing trails the answer.
  EXPECT_TRUE(client.ReadUntilQuiet(20).empty());
  c.check(sim);
  // The controller records each request it receives, so the count is exactly one and the stored
  // bytes equal what was sent.
  EXPECT_EQ(sim.RequestCount(c.code), 1u);
  EXPECT_EQ(sim.LastRequest(c.code), request);
}

// The test names come from each case's name, so names must stay unique and be made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ShortCommands, SimCommandTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Two toggles on one connection turn X on and then off again, and text set by one request is read
// back by the next.
TEST(SimCommands, StateCarriesAcrossRequestsOnOneConnection) {
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());

  const Bytes name = Name(u"X");
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x10, 2, name)), Ack(1));
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x13, 0, name)), BuildAnswer(0x43, 1, name));
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x10, 2, name)), Ack(1));
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x13, 0, name)), BuildAnswer(0x43, 0, name));

  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x15, 0, Text(std::string("hi") + '\0'))), Ack(1));
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x17, 0)), BuildAnswer(0x47, 0, Text("hi")));
  EXPECT_EQ(sim.RequestCount(0x10), 2u);
}

// The version answer carries the identity after the 16-byte header: the version at bytes 16 to 21,
// the realization at 24 to 31 padded with zero bytes, and the serial at 32 to 39.
TEST(SimCommands, IdentityFollowsOptions) {
  SimOptions options;
  options.port = 0;
  options.version = "V4.0.1";
  options.realization = "KVBD";
  options.serial = "N0123WIX";
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());

  const Bytes answer = client.Exchange(BuildRequest(kHash, 0xAA, 0));
  ASSERT_EQ(answer.size(), 54u);
  EXPECT_EQ(Bytes(answer.begin() + 16, answer.begin() + 22), Text("V4.0.1"));
  EXPECT_EQ(Bytes(answer.begin() + 24, answer.begin() + 32), Cat(Text("KVBD"), Bytes(4, 0)));
  EXPECT_EQ(Bytes(answer.begin() + 32, answer.begin() + 40), Text("N0123WIX"));
}

}  // namespace
}  // namespace trivane::sim
