/*
 * Tests the firmware buffer of TFlashImages, a window of flash starting at kFlashBase whose last
 * byte the cases place at 0x080FFFFF. Enciphered Intel HEX resources are read line by line, and
 * each data record lands at the current base plus its address. Binary resources are copied whole
 * at a given address, and Buf_STM_Fill sets runs of bytes. Loads add to what the buffer already
 * holds. Failures are recorded in LastError, with the resource and line for damaged lines. The
 * tests compare the buffer's non-zero bytes by flash address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "flash_test_support.h"
#include "images/flash_images.h"
#include "link/utf16.h"

namespace trivane {
namespace {

using namespace trivane::testing;

// Buffer index of a flash address inside the window.
constexpr std::size_t At(std::uint32_t address) {
  return address - kFlashBase;
}

class BufStm : public ::testing::Test {
 protected:
  // Stores the records as one enciphered line each, the way an embedded image holds them.
  void AddHex(const std::string& name, const std::vector<std::string>& records) {
    resources_.Add(name, Enciphered(records));
  }
  // The buffer's bytes that differ from zero, by flash address.
  std::map<std::uint32_t, std::uint8_t> Written() const {
    std::map<std::uint32_t, std::uint8_t> written;
    const auto stm = images_.Buf_STM();
    for (std::size_t i = 0; i < stm.size(); ++i) {
      // Zero bytes are left out, so written zeros and untouched bytes look the same.
      if (stm[i] != 0) written[static_cast<std::uint32_t>(kFlashBase + i)] = stm[i];
    }
    return written;
  }
  // The expected counterpart of Written: the bytes of `bytes` from `address` on, with zeros left
  // out so that the two maps compare directly.
  static std::map<std::uint32_t, std::uint8_t> Expect(std::uint32_t address, const Bytes& bytes) {
    std::map<std::uint32_t, std::uint8_t> expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != 0) expected[static_cast<std::uint32_t>(address + i)] = bytes[i];
    }
    return expected;
  }

  TResourceMap resources_;
  TFlashImages images_{resources_.Source()};
};

TEST_F(BufStm, UpperBaseRecordsMoveTheFollowingData) {
  AddHex("RE_VOZA_405_HEX",
         {UpperBaseRecord(0x0800), DataRecord(0xFFF0, Counting(16, 1)), UpperBaseRecord(0x0801),
          DataRecord(0x0000, Counting(4, 0x41)), StartAddressRecord(0x08020010),
          DataRecord(0x0000, Counting(2, 0x81))});
  // Resource names are found without regard to case.
  ASSERT_TRUE(images_.Buf_STM_LoadHexFromStream("re_voza_405_hex"));
  // 0x0800 << 16 plus 0xFFF0 gives 0x0800FFF0; after the base 0x0801, the record at 0 lands at
  // 0x08010000.
  auto expected = Expect(0x0800FFF0, Counting(16, 1));
  expected.merge(Expect(0x08010000, Counting(4, 0x41)));
  // The start address record sets the whole base, so the record at 0 that follows it lands at
  // 0x08020010 itself.
  expected.merge(Expect(0x08020010, Counting(2, 0x81)));
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(images_.LastError().Fault, TImageFault::None);
}

TEST_F(BufStm, RecordsOutsideTheWindowAreDroppedAndTheLastOneIsCut) {
  AddHex("img", {UpperBaseRecord(0x07FF), DataRecord(0xFFF0, Counting(16, 1)),  // 0x07FFFFF0
                 UpperBaseRecord(0x0810), DataRecord(0x0000, Counting(16, 1)),  // 0x08100000
                 StartAddressRecord(0xFFFFFFF0), DataRecord(0x0020, Counting(16, 1)),
                 // Runs 8 bytes past the window's end: only what fits is kept.
                 UpperBaseRecord(0x080F), DataRecord(0xFFF8, Counting(16, 0x90))});
  // A load that drops or cuts records still succeeds.
  EXPECT_TRUE(images_.Buf_STM_LoadHexFromStream("img"));
  // 0x07FFFFF0 lies below the window, 0x08100000 above it, and 0xFFFFFFF0 + 0x20 falls outside
  // too. So only the first 8 bytes of the last record, up to 0x080FFFFF, remain.
  EXPECT_EQ(Written(), Expect(0x080FFFF8, Counting(8, 0x90)));
}

TEST_F(BufStm, EveryLineIsReadWhateverComesBefore) {
  AddHex("img", {UpperBaseRecord(0x0800), DataRecord(0x0100, Counting(4, 1)), EndRecord(),
                 // Segment records, other types and lines that are no record change nothing.
                 Record(0x02, 0, {0x10, 0x00}), Record(0x03, 0, {0, 0, 0, 0}),
                 Record(0x04, 0, {0x09}), Record(0x00, 0x0300, {}), "", "garbage", "; note",
                 DataRecord(0x0200, Counting(4, 0x11))});
  // The end record does not stop the load, the base record with one data byte leaves the base at
  // 0x0800, and the empty data record writes nothing. So the second data record still lands at
  // 0x08000200.
  EXPECT_TRUE(images_.Buf_STM_LoadHexFromStream("img"));
  auto expected = Expect(0x08000100, Counting(4, 1));
  expected.merge(Expect(0x08000200, Counting(4, 0x11)));
  EXPECT_EQ(Written(), expected);
}

TEST_F(BufStm, LowerCaseDigitsAndMissingChecksumAreAccepted) {
  AddHex("img", {":020000040800f2", ":0300100000abcd"});
  EXPECT_TRUE(images_.Buf_STM_LoadHexFromStream("img"));
  // The record is count 03, address 0010, type 00 and data 00 AB CD, with no checksum after it;
  // Written cannot see the 00 byte.
  EXPECT_EQ(Written(), Expect(0x08000010, {0x00, 0xAB, 0xCD}));
  AddHex("img", {":020000040800f2", ":02002000EEFF"});
  EXPECT_TRUE(images_.Buf_STM_LoadHexFromStream("img"));
  // :02002000EEFF puts EE at 0x08000020 and FF at 0x08000021 without a checksum.
  EXPECT_EQ(images_.Buf_STM()[At(0x08000021)], 0xFF);
}

TEST_F(BufStm, LoadsAddToWhatEarlierLoadsLeft) {
  AddHex("first", {UpperBaseRecord(0x0800), DataRecord(0x0000, Counting(4, 1))});
  AddHex("second", {UpperBaseRecord(0x0800), DataRecord(0x0002, Counting(4, 0x21))});
  ASSERT_TRUE(images_.Buf_STM_LoadHexFromStream("first"));
  ASSERT_TRUE(images_.Buf_STM_LoadHexFromStream("second"));
  // The first load's bytes 3 and 4 at offsets 2 and 3 are overwritten by the second's 0x21 and
  // 0x22; nothing is cleared between loads.
  EXPECT_EQ(Written(), Expect(0x08000000, {1, 2, 0x21, 0x22, 0x23, 0x24}));
}

TEST_F(BufStm, UnknownResourceChangesNothing) {
  AddHex("img", {UpperBaseRecord(0x0800), DataRecord(0x0000, Counting(16, 1))});
  ASSERT_TRUE(images_.Buf_STM_LoadHexFromStream("img"));
  // A copy of the buffer, to show that the failed loads change no byte.
  const Bytes before(images_.Buf_STM().begin(), images_.Buf_STM().end());
  EXPECT_FALSE(images_.Buf_STM_LoadHexFromStream("re_voza_999_hex"));
  EXPECT_FALSE(images_.Buf_STM_LoadBinFromStream("re_voza_999_hex", 0x08000000));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), images_.Buf_STM().begin()));
  EXPECT_EQ(images_.LastError().Fault, TImageFault::MissingResource);
  // The text quotes the name as it was asked for.
  EXPECT_EQ(ImageErrorText(images_.LastError()), u"Brak zasobu \"re_voza_999_hex\".");
}

TEST_F(BufStm, SourceWithoutResourcesIsMissingEverything) {
  // A default TResourceSource has no resources to find.
  TFlashImages images{TResourceSource{}};
  EXPECT_FALSE(images.Buf_STM_LoadHexFromStream("img"));
  // The exception from the source stays inside the load, which reports the resource as missing.
  TFlashImages throwing{[](std::string_view) -> std::optional<std::span<const std::uint8_t>> {
    throw std::runtime_error("table unreadable");
  }};
  EXPECT_FALSE(throwing.Buf_STM_LoadHexFromStream("img"));
  EXPECT_EQ(throwing.LastError().Fault, TImageFault::MissingResource);
}

// A damaged third line among sound ones: the load stops there, keeping what lines 1 and 2
// stored, and says which resource and line.
struct DamageCase {
  const char* what;
  std::string line;  // already enciphered as the resource's third line
  TImageFault fault;
  TCipherFault cipher;
};

std::string ThirdLine(const std::string& record) {
  return *EncipherHexLine(2, record);
}

class BufStmDamage : public BufStm, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BufStmDamage, StopsAtTheLineAndKeepsWhatCameBefore) {
  const std::string before =
      Enciphered({UpperBaseRecord(0x0800), DataRecord(0x0000, Counting(4, 1))});
  const std::string after = *EncipherHexLine(3, DataRecord(0x0010, Counting(4, 1)));
  resources_.Add("re_voza_101_hex", before + GetParam().line + "\r\n" + after + "\r\n");

  EXPECT_FALSE(images_.Buf_STM_LoadHexFromStream("re_voza_101_hex"));
  EXPECT_EQ(Written(), Expect(0x08000000, Counting(4, 1)));
  const TImageError& error = images_.LastError();
  EXPECT_EQ(error.Fault, GetParam().fault);
  EXPECT_EQ(error.Cipher, GetParam().cipher);
  EXPECT_EQ(error.Line, 3u);
  const std::string text = Utf16ToUtf8(ImageErrorText(error));
  EXPECT_NE(text.find("\"re_voza_101_hex\""), std::string::npos) << text;
  EXPECT_NE(text.find("linia 3:"), std::string::npos) << text;
}

// 20 'A' characters decode to 15 bytes, less than one block. The swapped block deciphers to the
// count character '7', 0x37, which is above 15. The hex cases decipher cleanly, so they carry no
// cipher fault, and then fail on a field that is not hex or on a record cut short.
INSTANTIATE_TEST_SUITE_P(
    Lines, BufStmDamage,
    ::testing::Values(
        DamageCase{"bad Base64", "QUJD*EFC", TImageFault::DamagedLine, TCipherFault::BadBase64},
        DamageCase{"part of a block", std::string(20, 'A'), TImageFault::DamagedLine,
                   TCipherFault::NotWholeBlocks},
        DamageCase{"last block counts more than 15",
                   WithLastBlockFrom(2, std::string(15, 'x') + "7" + std::string(16, 'y'), 0),
                   TImageFault::DamagedLine, TCipherFault::BadCount},
        DamageCase{"count not hex", ThirdLine(":1G00100000"), TImageFault::NotHexField,
                   TCipherFault::None},
        DamageCase{"address not hex", ThirdLine(":0200Z0000102"), TImageFault::NotHexField,
                   TCipherFault::None},
        DamageCase{"data byte not hex", ThirdLine(":0200100001G2"), TImageFault::NotHexField,
                   TCipherFault::None},
        DamageCase{"base not hex", ThirdLine(":02000004080X"), TImageFault::NotHexField,
                   TCipherFault::None},
        DamageCase{"shorter than its count", ThirdLine(":10001000000102"), TImageFault::ShortRecord,
                   TCipherFault::None},
        DamageCase{"no type", ThirdLine(":100010"), TImageFault::ShortRecord, TCipherFault::None},
        DamageCase{"start address cut", ThirdLine(":040000050800"), TImageFault::ShortRecord,
                   TCipherFault::None}));

TEST_F(BufStm, EncipheredImageRoundTripsIntoTheBuffer) {
  // A firmware-like image: a base record, 300 data records of 16 bytes across a 64 KiB
  // boundary, a start address and the end.
  std::vector<std::string> records = {UpperBaseRecord(0x0800)};
  // The expected whole buffer, zeros included, built alongside the records.
  Bytes model(kBufStmSize, 0);
  std::uint32_t address = 0x0800F000;
  for (int i = 0; i < 300; ++i, address += 16) {
    // A new base record goes in wherever the address crosses a 64 KiB boundary. 0xF000 + 256 × 16
    // = 0x10000, so the 257th record starts under base 0x0801.
    if ((address & 0xFFFF) == 0) records.push_back(UpperBaseRecord(address >> 16));
    // The seeds i*7+1 wrap modulo 256, so neighbouring records differ.
    const Bytes data = Counting(16, static_cast<std::uint8_t>(i * 7 + 1));
    records.push_back(DataRecord(static_cast<std::uint16_t>(address), data));
    std::copy(data.begin(), data.end(), model.begin() + At(address));
  }
  // The start address comes after all data, so it moves no data record.
  records.push_back(StartAddressRecord(0x08000189));
  records.push_back(EndRecord());
  const std::string hex = JoinLines(records);

  const THexTextResult enciphered = EncipherHexText(hex);
  ASSERT_EQ(enciphered.Fault, TCipherFault::None);
  // JoinLines uses CR LF, the line ending DecipherHexText writes, so the deciphered text matches
  // exactly.
  EXPECT_EQ(DecipherHexText(enciphered.Text).Text, hex);
  resources_.Add("re_voza_405_hex", enciphered.Text);
  ASSERT_TRUE(images_.Buf_STM_LoadHexFromStream("re_voza_405_hex"));
  // Compared byte for byte over the whole buffer, so a stray write anywhere would show.
  EXPECT_TRUE(std::equal(model.begin(), model.end(), images_.Buf_STM().begin()));
}

struct BinCase {
  std::uint32_t offset;
  std::size_t size;
  TImageFault fault;  // None when it is copied
};

class BufStmBin : public BufStm, public ::testing::WithParamInterface<BinCase> {};

TEST_P(BufStmBin, CopiesOnlyWhatTheWindowHolds) {
  const BinCase c = GetParam();
  resources_.Add("bootloader_2_1_4_bin", Counting(c.size, 1));
  // The resource was added in lower case and is asked for in upper case.
  const bool copied = images_.Buf_STM_LoadBinFromStream("BOOTLOADER_2_1_4_BIN", c.offset);
  EXPECT_EQ(copied, c.fault == TImageFault::None);
  EXPECT_EQ(images_.LastError().Fault, c.fault);
  // On a refusal nothing is copied, not even the part that fits, unlike hex records, which are
  // cut.
  EXPECT_EQ(Written(), Expect(c.offset, copied ? Counting(c.size, 1) : Bytes{}));
}

// 0x080FF800 + 2048 = 0x08100000, so the copy ends exactly on the window's last byte, 0x080FFFFF;
// starting one byte later, it does not fit. A size of 0 succeeds, and start addresses outside the
// window are refused.
INSTANTIATE_TEST_SUITE_P(Offsets, BufStmBin,
                         ::testing::Values(BinCase{0x0801D800, 2048, TImageFault::None},
                                           BinCase{0x080FF800, 2048,
                                                   TImageFault::None},  // ends on the last byte
                                           BinCase{0x080FF801, 2048, TImageFault::DoesNotFit},
                                           BinCase{0x080FFFFF, 1, TImageFault::None},
                                           BinCase{0x08000000, 0, TImageFault::None},
                                           BinCase{0x07FFFFFF, 1, TImageFault::OutsideWindow},
                                           BinCase{0x08100000, 1, TImageFault::OutsideWindow},
                                           BinCase{0xFFFFFFFF, 1, TImageFault::OutsideWindow}));

struct FillCase {
  std::uint32_t offset;
  std::uint32_t size;
  std::size_t filled;  // bytes set from offset on; 0 when nothing happens
};

class BufStmFill : public BufStm, public ::testing::WithParamInterface<FillCase> {};

// Buf_STM_Fill reports nothing, so only the buffer shows what it did.
TEST_P(BufStmFill, FillsOnlyRunsThatEndBeforeTheLastByte) {
  const FillCase c = GetParam();
  images_.Buf_STM_Fill(c.offset, c.size, 0xFF);
  EXPECT_EQ(Written(), Expect(c.offset, Bytes(c.filled, 0xFF)));
}

// Fills must end before 0x080FFFFF. 0x080F0000 + 0x10000 would cover that byte and sets nothing,
// while 0xFFFF bytes stop one short and are set. In the wrapping cases, 0x08000000 + 0xFFFFFFFF
// gives 0x07FFFFFF and 0x080FFFF0 + 0xF8000010 gives 0x00100000.
INSTANTIATE_TEST_SUITE_P(
    Runs, BufStmFill,
    ::testing::Values(FillCase{0x08004000, 0x4000, 0x4000},
                      FillCase{0x080F0000, 0x10000, 0},  // would reach the last byte
                      FillCase{0x080F0000, 0xFFFF, 0xFFFF}, FillCase{0x08000000, 0, 0},
                      FillCase{0x07FFFFFF, 2, 0}, FillCase{0x08100000, 1, 0},
                      // Offset + Size wraps around in 32 bits.
                      FillCase{0x08000000, 0xFFFFFFFF, 0}, FillCase{0x080FFFF0, 0xF8000010, 0}));

}  // namespace
}  // namespace trivane
