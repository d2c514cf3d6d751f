// Option parsing of the simulator program and the identification record built from options.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "sim/fault_mode.h"
#include "sim/identity.h"
#include "sim/listener.h"

namespace trivane::sim {
namespace {

// The code may be 0x-hex in either letter case or decimal. Values above 255, a bare "0x", trailing
// characters, a sign, a missing part and mode names in another spelling are rejected.
TEST(SimFaultSetting, ParsesCodeAndMode) {
  const struct {
    std::string_view text;
    std::optional<std::pair<std::uint8_t, FaultMode>> expected;
  } cases[] = {
      {"0xAA=no-answer", std::pair{std::uint8_t{0xAA}, FaultMode::NoAnswer}},
      {"0x1b=wrong-echo", std::pair{std::uint8_t{0x1B}, FaultMode::WrongEcho}},
      {"0x45=wrong-crc", std::pair{std::uint8_t{0x45}, FaultMode::WrongCrc}},
      {"16=close", std::pair{std::uint8_t{16}, FaultMode::CloseConnection}},
      {"0xFF=none", std::pair{std::uint8_t{0xFF}, FaultMode::None}},
      {"0x100=close", std::nullopt},
      {"256=close", std::nullopt},
      {"0x=close", std::nullopt},
      {"0xAA", std::nullopt},
      {"0xAA=", std::nullopt},
      {"=close", std::nullopt},
      {"0xAA=NoAnswer", std::nullopt},
      {"0xAAh=close", std::nullopt},
      {"-1=close", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseFaultSetting(c.text), c.expected);
  }
}

TEST(SimFaultSetting, EveryModeNameReadsBack) {
  for (const FaultMode mode : kAllFaultModes) {
    // Every mode's printed name must parse back to the same mode.
    EXPECT_EQ(ParseFaultMode(FaultModeName(mode)), mode) << FaultModeName(mode);
  }
}

// The delay is a plain decimal count of milliseconds; 0 is accepted, while negative values,
// 600001, a number too large for an int, and a unit suffix are rejected.
TEST(SimDelaySetting, ParsesCodeAndMilliseconds) {
  EXPECT_EQ(ParseDelaySetting("0x16=250"), (std::pair{std::uint8_t{0x16}, 250}));
  EXPECT_EQ(ParseDelaySetting("170=0"), (std::pair{std::uint8_t{170}, 0}));
  EXPECT_EQ(ParseDelaySetting("0x16=-5"), std::nullopt);
  EXPECT_EQ(ParseDelaySetting("0x16=600001"), std::nullopt);
  EXPECT_EQ(ParseDelaySetting("0x16=99999999999"), std::nullopt);
  EXPECT_EQ(ParseDelaySetting("0x16=1s"), std::nullopt);
}

TEST(SimIdentity, FieldsAreByteTextsOfTheirWidth) {
  SimOptions options;
  options.version = "V4.1.2d";  // one character too many: cut
  options.pcb = 'D';
  options.switchLetter = 'X';
  options.realization = "KVB";
  options.serial = "N0123WIX";
  options.langue = "E";
  options.fabSet = {1, 2, 3, 4, 5, 6};
  options.fabMac = {7, 8, 9, 10, 11, 12};
  const TTrivaneVersion v = MakeIdentity(options);

  // The first 38 bytes of the record: version (6), pcb (1), switch letter (1), realization (8),
  // serial (8), language (2), fabSet (6) and fabMac (6). Text shorter than its field is padded
  // with zeros. The 'D' at byte 6 comes from pcb; the version's trailing 'd' was cut off.
  std::uint8_t bytes[38];
  std::memcpy(bytes, &v, sizeof(bytes));
  const std::uint8_t expected[38] = {'V', '4', '.', '1', '.', '2', 'D', 'X', 'K', 'V', 'B', 0,   0,
                                     0,   0,   0,   'N', '0', '1', '2', '3', 'W', 'I', 'X', 'E', 0,
                                     1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof(bytes)), 0);
}

TEST(SimLoopback, OnlyLoopbackAddressesPass) {
  EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackAddress("127.9.8.7"));
  EXPECT_TRUE(IsLoopbackAddress("::1"));
  EXPECT_FALSE(IsLoopbackAddress("0.0.0.0"));
  EXPECT_FALSE(IsLoopbackAddress("::"));
  EXPECT_FALSE(IsLoopbackAddress("192.168.0.177"));
  EXPECT_FALSE(IsLoopbackAddress("128.0.0.1"));
}

}  // namespace
}  // namespace trivane::sim
