// Fault modes and the password check, seen as bytes on the wire: what a client receives and
// whether the connection stays usable afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/identity.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kHash = HashPassCalc(u"1234");
// Used as the quiet period whenever a test checks that nothing more arrives.
constexpr int kQuietMs = 50;

// Starts from a payload-less answer, then overrides the first byte (0xD5 in normal answers) and
// writes the length as big-endian at offset 14, so a test can state a header whose length does not
// match what follows.
Bytes Hdr(std::uint8_t b0, std::uint8_t code, std::uint8_t param, std::uint16_t len) {
  Bytes h = BuildAnswer(code, param);
  h[0] = b0;
  PutU16BE(&h[14], len);
  return h;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n must not exceed the size of b.
Bytes Head(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + n);
}

// The simulator under test differs from default options only by its port, so its identity starts
// with these same bytes.
Bytes DefaultIdentityStart(std::size_t n) {
  const TTrivaneVersion v = MakeIdentity(SimOptions{});
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  return Bytes(p, p + n);
}

// Open means the connection still answers, Closed means the simulator closes it, and Silenced
// means it stays open but sends nothing more.
enum class After { Open, Closed, Silenced };

struct FaultCase {
  std::string name;
  FaultMode mode;
  std::uint8_t code;
  std::uint8_t param;
  Bytes payload;
  Bytes expected;  // exactly what arrives
  After after;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

const Bytes kName = {'A', 0, 0, 0, 0, 0, 0, 0};
// The big-endian bytes of 0x01020304, which every fault case stores in number variable 5 before
// starting.
const Bytes kVar5 = {0x01, 0x02, 0x03, 0x04};

std::vector<FaultCase> Cases() {
  // Worked examples: Truncated sends the header and half the payload (4 to 2, 38 to 19), or 8 of
  // 16 bytes when there is no payload. WrongLength sends one byte fewer than the true size (4 to
  // 3), or a single zero byte when the payload is empty. WrongCode adds one to the answer code,
  // and WrongEcho takes one from the echoed index or first name byte ('A' to '@'). Restart (0xAB)
  // stays silent under any fault.
  return {
      {"NoneData", FaultMode::None, 0x16, 5, {}, BuildAnswer(0x46, 5, kVar5), After::Open},
      {"NoAnswerData", FaultMode::NoAnswer, 0x16, 5, {}, {}, After::Open},
      {"NoAnswerAck", FaultMode::NoAnswer, 0x14, 5, kVar5, {}, After::Open},
      {"CloseData", FaultMode::CloseConnection, 0x16, 5, {}, {}, After::Closed},
      {"TruncatedData",
       FaultMode::Truncated,
       0x16,
       5,
       {},
       Cat(Hdr(0xD5, 0x46, 5, 4), {0x01, 0x02}),
       After::Silenced},
      {"TruncatedAck", FaultMode::Truncated, 0x14, 5, kVar5, Head(BuildAnswer(0x08, 1), 8),
       After::Silenced},
      {"TruncatedVersionKeepsHeader",
       FaultMode::Truncated,
       0xAA,
       0,
       {},
       Cat(Hdr(0xD5, 0xBA, 0, 38), DefaultIdentityStart(19)),
       After::Silenced},
      {"WrongLengthData",
       FaultMode::WrongLength,
       0x16,
       5,
       {},
       Cat(Hdr(0xD5, 0x46, 5, 3), {0x01, 0x02, 0x03}),
       After::Open},
      {"WrongLengthAck", FaultMode::WrongLength, 0x14, 5, kVar5, Cat(Hdr(0xD5, 0x08, 1, 1), {0}),
       After::Open},
      {"WrongLengthEmptyText",
       FaultMode::WrongLength,
       0x17,
       8,
       {},
       Cat(Hdr(0xD5, 0x47, 8, 1), {0}),
       After::Open},
      {"WrongSignature",
       FaultMode::WrongSignature,
       0x16,
       5,
       {},
       Cat(Hdr(0x2A, 0x46, 5, 4), kVar5),
       After::Open},
      {"WrongCode",
       FaultMode::WrongCode,
       0x16,
       5,
       {},
       Cat(Hdr(0xD5, 0x47, 5, 4), kVar5),
       After::Open},
      {"WrongCodeWebOn", FaultMode::WrongCode, 0xE1, 0, {}, Hdr(0xD5, 0xF2, 0, 0), After::Open},
      {"RefuseData", FaultMode::Refuse, 0x16, 5, {}, BuildAnswer(0x08, 0), After::Open},
      {"AckParam2Set", FaultMode::AckParam2, 0x14, 5, kVar5, BuildAnswer(0x08, 2), After::Open},
      {"AckParam2Data", FaultMode::AckParam2, 0x16, 5, {}, BuildAnswer(0x08, 2), After::Open},
      {"WrongEchoNumber",
       FaultMode::WrongEcho,
       0x16,
       5,
       {},
       BuildAnswer(0x46, 4, kVar5),
       After::Open},
      {"WrongEchoName", FaultMode::WrongEcho, 0x12, 0, kName,
       BuildAnswer(0x42, 0, Bytes{'@', 0, 0, 0, 0, 0, 0, 0}), After::Open},
      {"WrongEchoWithoutEchoUnchanged",
       FaultMode::WrongEcho,
       0xE0,
       0,
       {},
       BuildAnswer(0xF0, 0),
       After::Open},
      {"RestartSilentEvenWhenRefusing", FaultMode::Refuse, 0xAB, 0, {}, {}, After::Open},
      {"RestartSilentEvenWhenTruncated", FaultMode::Truncated, 0xAB, 0, {}, {}, After::Open},
  };
}

class SimFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimFaultTest, PutsExactBytesOnTheWire) {
  const FaultCase& c = GetParam();
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  sim.SetNumberVariable(5, 0x01020304);
  sim.SetFault(c.code, c.mode);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());
  ASSERT_TRUE(client.Send(BuildRequest(kHash, c.code, c.param, c.payload)));

  // Wait as long as needed for what is due, then briefly for anything beyond it.
  Bytes got = client.Read(c.expected.size());
  got = Cat(got, client.ReadUntilQuiet(kQuietMs));
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(sim.Fault(c.code), c.mode) << "faults persist until cleared";

  // A version request with no fault of its own shows whether the connection still serves.
  const Bytes probe = BuildRequest(kHash, 0xAA, 0);
  switch (c.after) {
    case After::Open:
      EXPECT_EQ(client.Exchange(probe).size(), 54u);
      break;
    case After::Closed:
      EXPECT_TRUE(client.WaitClosed());
      break;
    case After::Silenced:
      // When the faulted code is the probe's own, the fault is cleared first, so any silence that
      // follows comes from the connection rather than the fault.
      if (c.code == 0xAA) sim.SetFault(0xAA, FaultMode::None);
      client.Send(probe);
      EXPECT_TRUE(client.ReadUntilQuiet(kQuietMs).empty());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SimFaultTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Refuse and CloseConnection leave the variable untouched, while NoAnswer still sets it; after
// ClearFaults the same connection answers normally again.
TEST(SimFaults, RefuseAndCloseDoNotCarryTheCommandOut) {
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  const Bytes set = BuildRequest(kHash, 0x14, 1, Bytes{0, 0, 0, 9});

  sim.SetFault(0x14, FaultMode::Refuse);
  testing::RawClient first(sim.Port());
  EXPECT_EQ(first.Exchange(set), BuildAnswer(0x08, 0));
  EXPECT_EQ(sim.NumberVariable(1), 0);

  sim.SetFault(0x14, FaultMode::CloseConnection);
  testing::RawClient second(sim.Port());
  second.Send(set);
  EXPECT_TRUE(second.WaitClosed());
  EXPECT_EQ(sim.NumberVariable(1), 0);

  // An answer that is lost still leaves the command carried out.
  sim.SetFault(0x14, FaultMode::NoAnswer);
  testing::RawClient third(sim.Port());
  third.Send(set);
  EXPECT_TRUE(third.ReadUntilQuiet(kQuietMs).empty());
  EXPECT_EQ(sim.NumberVariable(1), 9);

  sim.ClearFaults();
  EXPECT_EQ(sim.Fault(0x14), FaultMode::None);
  EXPECT_EQ(third.Exchange(set), BuildAnswer(0x08, 1));
}

TEST(SimFaults, FaultsAndDelaysFromOptions) {
  SimOptions options;
  options.port = 0;
  options.faults[0xAA] = FaultMode::WrongCode;
  options.delaysMs[0x16] = 120;
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());

  // Offset 12 holds the answer code, so WrongCode turns 0xBA into 0xBB.
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0xAA, 0))[12], 0xBB);

  const auto start = std::chrono::steady_clock::now();
  // 20 bytes is the 16-byte header plus the 4 bytes of the variable, and it must not arrive before
  // the 120 ms delay has passed.
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0x16, 0)).size(), 20u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
}

TEST(SimFaults, StopInterruptsADelay) {
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  sim.SetDelay(0x16, std::chrono::seconds(30));
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());
  client.Send(BuildRequest(kHash, 0x16, 0));
  // The pause lets the request reach the simulator and enter its 30-second delay before Stop is
  // called.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  const auto start = std::chrono::steady_clock::now();
  sim.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(client.WaitClosed());
}

// Every answered short command, sent with the hash of another password.
TEST(SimPassword, WrongHashRefusesEveryAnsweredCommandAndChangesNothing) {
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());
  const std::uint32_t wrong = HashPassCalc(u"12345");
  const Bytes name(8, 'N');
  const struct {
    std::uint8_t code;
    std::uint8_t param;
    Bytes payload;
  } requests[] = {
      {0x10, 1, name},     {0x12, 0, name}, {0x13, 0, name}, {0x14, 2, {0, 0, 0, 7}},
      {0x15, 2, {'a', 0}}, {0x16, 2, {}},   {0x17, 2, {}},   {0x18, 0, Cat(name, {0, 0, 0, 1})},
      {0x1A, 0, name},     {0x1B, 0, name}, {0xAA, 0, {}},   {0xE1, 0, {}},
      {0xE0, 0, {}},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(static_cast<int>(r.code));
    EXPECT_EQ(client.Exchange(BuildRequest(wrong, r.code, r.param, r.payload)),
              BuildAnswer(0x08, 0));
  }
  EXPECT_FALSE(sim.DigitalOutput(CircNameCalc(u"NNNNNNNN")));
  EXPECT_EQ(sim.NumberVariable(2), 0);
  EXPECT_TRUE(sim.TextVariable(2).empty());
  EXPECT_EQ(sim.AnalogOutputFixed(CircNameCalc(u"NNNNNNNN")), 0);
  EXPECT_FALSE(sim.WebServerOn());
  EXPECT_EQ(sim.PasswordRefusals(), std::size(requests));
}

// Restart and update with a wrong hash get no answer and are not carried out, yet still count as
// received requests.
TEST(SimPassword, WrongHashRestartAndUpdateAreIgnoredInSilence) {
  SimOptions options;
  options.port = 0;
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());
  const std::uint32_t wrong = HashPassCalc(u"");

  client.Send(BuildRequest(wrong, 0xAB, 0));
  client.Send(BuildRequest(wrong, 0xAD, 0));
  EXPECT_TRUE(client.ReadUntilQuiet(kQuietMs).empty());
  EXPECT_EQ(sim.Restarts(), 0u);
  EXPECT_EQ(sim.UpdateStarts(), 0u);
  EXPECT_EQ(sim.RequestCount(0xAD), 1u);
  // Not carried out, so the connection is still there.
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0xAA, 0)).size(), 54u);
}

TEST(SimPassword, PasswordFromOptionsAndChangedAtRunTime) {
  SimOptions options;
  options.port = 0;
  // With an empty password its own hash is accepted and the hash of "1234" is refused.
  options.password = u"";  // an empty password is a password like any other
  SimController sim(options);
  ASSERT_TRUE(sim.Start());
  testing::RawClient client(sim.Port());

  EXPECT_EQ(client.Exchange(BuildRequest(HashPassCalc(u""), 0xE1, 0)), BuildAnswer(0xF1, 0));
  EXPECT_EQ(client.Exchange(BuildRequest(kHash, 0xE1, 0)), BuildAnswer(0x08, 0));
  // Only the first 16 characters count, as in the hash itself.
  sim.SetPassword(u"0123456789abcdefXYZ");
  EXPECT_EQ(client.Exchange(BuildRequest(HashPassCalc(u"0123456789abcdef"), 0xE0, 0)),
            BuildAnswer(0xF0, 0));
}

}  // namespace
}  // namespace trivane::sim
