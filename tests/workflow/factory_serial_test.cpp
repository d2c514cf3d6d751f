/*
 * Checks how the factory workflow builds serial numbers, running numbers, MAC texts and personal
 * block bytes, and how a factory run reacts to an empty second field, an unreachable database and
 * an overlong serial. Table tests pass cases to SerialFor and RunningNumberOf, and MacText turns
 * the resulting running number into a MAC text. WritePersonalBlock is observed through a callback
 * that records each address and byte it writes. TFactoryRun tests collect its status messages
 * through a face whose Status callback appends them to a list.
 */
#include "workflow/factory_serial.h"

#include <gtest/gtest.h>

#include <map>

#include "factory/stm32_bootloader.h"
#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "support/loopback.h"
#include "workflow/factory_run.h"

namespace trivane {
namespace {

// One serial case: the running number and date passed to SerialFor and the serial it must return,
// where an empty serial means SerialFor refuses and must fill the error text.
struct SerialCase {
  int Running;
  TDate Date;
  std::u16string Serial;  // empty: refused
};

class SerialTable : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialTable, LettersOfTheDateAroundTheRunningNumber) {
  const SerialCase& c = GetParam();
  std::u16string error;
  EXPECT_EQ(SerialFor(c.Running, c.Date, error), c.Serial);
  // An error text is set exactly when no serial comes back.
  EXPECT_EQ(error.empty(), !c.Serial.empty());
  if (c.Serial.empty()) {
    // rfind from position 0 can only match at the start, so this checks that the error begins with
    // the prefix.
    EXPECT_EQ(error.rfind(u"Błąd: ", 0), 0u);
  }
}

// The year letter comes first, one per year: 2004 gives A, 2017 N, 2020 Q and 2029 Z, so 2030 has
// none and is refused. The running number fills four digits with leading zeros, so 123 becomes
// 0123.
INSTANTIATE_TEST_SUITE_P(
    Factory, SerialTable,
    ::testing::Values(SerialCase{123, {2017, 9, 18}, u"N0123WIX"},
                      SerialCase{1, {2004, 1, 1}, u"A0001S1X"},
                      SerialCase{45, {2020, 12, 31}, u"Q0045GVX"},
                      // After 2020 the alphabet goes on: this year's letter is W.
                      SerialCase{7, {2026, 12, 13}, u"W0007GDX"},
                      SerialCase{9999, {2029, 2, 10}, u"Z9999LAX"},
                      SerialCase{1, {2030, 1, 1}, u""},
                      // A fifth digit would not fit the 8-character field and record.
                      SerialCase{10000, {2026, 1, 1}, u""}));

// Prepare picks how the running number is derived from Serial: true adds one to the number read
// with a fallback of -1, false reads it with a fallback of 0.
struct NumberCase {
  std::u16string Serial;
  bool Prepare;  // the last serial recorded (next number), else a serial refreshed
  int Running;
  std::u16string MacEnd;  // of MacText(Running)
};

class RunningNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RunningNumbers, MacIsOneAboveTheRunningNumber) {
  const NumberCase& c = GetParam();
  const int running = c.Prepare ? RunningNumberOf(c.Serial, -1) + 1 : RunningNumberOf(c.Serial, 0);
  EXPECT_EQ(running, c.Running);
  const std::u16string mac = MacText(running);
  // MacEnd holds the last two MAC bytes of running plus one, in hex: 123 gives 124 = 0x007C, 255
  // gives 0x0100, and 9999 gives 10000 = 0x2710.
  EXPECT_EQ(mac, u"02-4F-7C-00-" + c.MacEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Factory, RunningNumbers,
    ::testing::Values(
        // Preparing: the last serial's number plus one (−1 when not a number).
        NumberCase{u"N0122WIX", true, 123, u"00-7C"}, NumberCase{u"NABCDWIX", true, 0, u"00-01"},
        // Refreshing: 0 when not a number.
        NumberCase{u"N0123WIX", false, 123, u"00-7C"}, NumberCase{u"", false, 0, u"00-01"},
        NumberCase{u"N12-4WIX", false, 0, u"00-01"}, NumberCase{u"W0255", false, 255, u"01-00"},
        NumberCase{u"W9999GDX", false, 9999, u"27-10"}));

TEST(FactoryToday, YearOfThisRunHasALetter) {
  EXPECT_EQ(YearLetter(2026), u'W');
  // Fails if Today() falls outside the lettered years.
  EXPECT_TRUE(YearLetter(Today().Year).has_value());
}

// Runs WritePersonalBlock with a callback that stores each write by address, so a later write to
// the same address replaces the earlier one.
std::map<std::uint32_t, std::uint8_t> Written(const TPersonalPlace& place,
                                              const TPersonalData& data) {
  std::map<std::uint32_t, std::uint8_t> bytes;
  WritePersonalBlock(place, data,
                     [&bytes](std::uint32_t addr, std::uint8_t value) { bytes[addr] = value; });
  return bytes;
}

TEST(FactoryPersonalBlock, FieldsPaddedAndMacWrittenTwice) {
  const auto bytes =
      Written(kPersonalF405, {u"02-4F-7C-00-01-0A", u"M1", u"PL", u"KVBCX", u"W0265GDX"});
  // The block's 40 bytes and the record's 6 MAC bytes, nothing else.
  ASSERT_EQ(bytes.size(), 46u);
  // Block base of kPersonalF405: the MAC takes offsets 0 to 5, offsets 6 to 15 are zero, and the
  // text fields follow from offset 16.
  const std::uint32_t b = 0x08003FD8;
  const std::uint8_t mac[] = {0x02, 0x4F, 0x7C, 0x00, 0x01, 0x0A};
  for (std::uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(bytes.at(b + i), mac[i]);
    // The second MAC copy lies at its own address, outside the block.
    EXPECT_EQ(bytes.at(0x08010014 + i), mac[i]);
  }
  for (std::uint32_t i = 6; i < 16; ++i) EXPECT_EQ(bytes.at(b + i), 0);
  // The explicit length of 24 is needed because the literal holds NUL bytes that would otherwise
  // end the string early.
  const std::string expected("M1 \0\0\0PLKVBC\0\0\0\0W0265GDX", 24);
  for (std::uint32_t i = 0; i < 24; ++i)
    EXPECT_EQ(bytes.at(b + 16 + i), static_cast<std::uint8_t>(expected[i])) << "offset " << 16 + i;
}

TEST(FactoryPersonalBlock, ShortMacTextGivesZeroBytesForBlankPairs) {
  const auto bytes = Written(kPersonalF101, {u"02-4F", u"M2Q", u"PL", u"KVAC", u"N0123"});
  // Block base of kPersonalF101, whose second MAC copy is at 0x0801E014; the MAC text gives only
  // two pairs.
  const std::uint32_t b = 0x0801DFD8;
  EXPECT_EQ(bytes.at(b), 0x02);
  EXPECT_EQ(bytes.at(b + 1), 0x4F);
  for (std::uint32_t i = 2; i < 6; ++i) {
    EXPECT_EQ(bytes.at(b + i), 0);
    EXPECT_EQ(bytes.at(0x0801E014 + i), 0);
  }
  // A short serial is padded with blanks.
  EXPECT_EQ(bytes.at(b + 37), ' ');
  // The serial field spans offsets 32 to 39, so the five characters of N0123 end at 36 and leave
  // 37 to 39 for blanks.
  EXPECT_EQ(bytes.at(b + 39), ' ');
}

// Collects every status text a run reports, in order; Face binds the callback to this object, so
// the object must outlive the run.
struct Said {
  std::vector<std::u16string> Messages;
  TFactoryFace Face() {
    return {.Status = [this](std::u16string_view text) { Messages.emplace_back(text); }};
  }
};

TEST(FactoryRun, NoRealizationStopsBeforeAnythingElse) {
  Said said;
  TFactoryRun run(said.Face());
  run.Refresh(u"N0123WIX");
  // Drops the messages from Refresh so that only those of Personalise are compared.
  said.Messages.clear();
  TFlashImages images(EmbeddedResources());
  TSTM32BootLoader boot;
  // With the second field empty, personalising fails, reports only the no-CPU message and leaves 0
  // at the F101 block base.
  EXPECT_FALSE(run.Personalise(images, {u"PL", u"", u"M1Q"}, boot));
  EXPECT_EQ(said.Messages, std::vector<std::u16string>{std::u16string(kMsgNoCpu)});
  EXPECT_EQ(boot.ReadByte(0x0801DFD8), 0);
}

TEST(FactoryRun, UnreachableDatabaseLeavesTheFieldsAsTheyWere) {
  Said said;
  TFactoryRun run(said.Face());
  run.Refresh(u"N0123WIX");
  TDbSettings db;
  db.Host = "127.0.0.1";
  // Connecting to ClosedPort on the local host with a one second timeout fails quickly.
  db.Port = testing::ClosedPort();
  db.ConnectTimeoutSeconds = 1;
  EXPECT_EQ(run.Prepare(db, {2026, 12, 13}), TFactoryRun::TPrepared::NoDatabase);
  EXPECT_EQ(said.Messages.back(), kMsgDbUnreachable);
  // Serial and Record are left as they were before the failed Prepare.
  EXPECT_EQ(run.Serial(), u"N0123WIX");
  EXPECT_FALSE(run.Record());
}

TEST(FactoryRun, RefreshKeepsAtMostTheFieldWidth) {
  // A default face, so no status callback is set; this test checks no messages.
  TFactoryRun run({});
  // The ten characters are cut to the eight-character field, and the MAC then follows running
  // number 123.
  run.Refresh(u"N0123WIXYZ");
  EXPECT_EQ(run.Serial(), u"N0123WIX");
  EXPECT_EQ(run.Mac(), u"02-4F-7C-00-00-7C");
}

}  // namespace
}  // namespace trivane
