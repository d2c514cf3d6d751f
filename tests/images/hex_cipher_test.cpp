/*
 * Tests the line cipher, which enciphers each Intel HEX record under a key chosen by its line
 * number. It writes the record as Base64 of whole 16-byte blocks, with a final block carrying the
 * record's tail and the count of its characters that belong to the record. Round trips cover
 * record lengths and line numbers. Damaged lines must give their TCipherFault and an empty record,
 * and the whole-text helpers must keep lines apart and name the line that fails.
 */
#include "images/hex_cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash_test_support.h"

namespace trivane {
namespace {

using testing::WithLastBlockFrom;

// Cycles through 17 characters, so consecutive 16-character blocks differ.
std::string RecordOfLength(std::size_t length) {
  std::string record;
  for (std::size_t i = 0; i < length; ++i) record += "0123456789ABCDEF:"[i % 17];
  return record;
}

class HexCipherLengths : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HexCipherLengths, RoundTripsOnEveryLineWithTheLastBlockRule) {
  const std::string record = RecordOfLength(GetParam());
  // Whole blocks of the record, then one block for its tail (or an empty one).
  const std::size_t cipherBytes = (GetParam() / 16 + 1) * 16;
  for (std::size_t line : {std::size_t{0}, std::size_t{1}, std::size_t{0x1234}, kMaxHexLines - 1}) {
    const auto base64 = EncipherHexLine(line, record);
    ASSERT_TRUE(base64) << line;
    EXPECT_EQ(base64->size(), 4 * ((cipherBytes + 2) / 3)) << line;
    EXPECT_EQ(testing::FromBase64(*base64).size(), cipherBytes) << line;
    EXPECT_EQ(DecipherHexLine(line, *base64), record) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, HexCipherLengths,
                         ::testing::Values(0, 1, 15, 16, 17, 31, 32, 43, 521, kMaxRecordChars));

TEST(HexCipher, SixteenByteDataRecordIsSixtyFourCharacters) {
  const auto base64 = EncipherHexLine(7, ":10010000214601360121470136007EFE09D2190140");
  ASSERT_TRUE(base64);
  // 43 characters make two whole blocks plus a tail block: 48 bytes, or 64 Base64 characters.
  EXPECT_EQ(base64->size(), 64u);
}

TEST(HexCipher, EveryLineHasItsOwnKey) {
  const std::string record = ":10010000214601360121470136007EFE09D2190140";
  const auto line0 = EncipherHexLine(0, record);
  const auto line1 = EncipherHexLine(1, record);
  ASSERT_TRUE(line0 && line1);
  EXPECT_NE(*line0, *line1);
  // Read under another line's key, the text does not come back.
  EXPECT_NE(DecipherHexLine(1, *line0), std::optional<std::string>(record));
  EXPECT_NE(DecipherHexLine(0, *line1), std::optional<std::string>(record));
}

TEST(HexCipher, EmptyLineIsAnEmptyRecord) {
  // A line with no Base64 at all reads as an empty record, not as too short for a block.
  EXPECT_EQ(DecipherHexLine(3, ""), std::string());
}

TEST(HexCipher, DamagedLinesAreFaultsNotRecords) {
  const std::string whole = RecordOfLength(32);
  const std::string valid = *EncipherHexLine(5, whole);
  // Record blocks whose final character is a count byte 0x0B, or the letter '7' (0x37).
  std::string countEleven = whole;
  // 0x0B makes block 0 end in the count 11 once that block is moved into the last place.
  countEleven[15] = '\x0B';
  std::string countTooBig = whole;
  countTooBig[15] = '7';
  const struct {
    const char* what;
    std::string line;
    TCipherFault fault;
  } cases[] = {
      {"character outside the alphabet", "AAAA!AAA", TCipherFault::BadBase64},
      {"blank inside", valid.substr(0, 20) + " " + valid.substr(21), TCipherFault::BadBase64},
      {"length not 4k", valid.substr(1), TCipherFault::BadBase64},
      {"= inside", "AA=A" + valid.substr(4), TCipherFault::BadBase64},
      {"three =", "AAAAA===", TCipherFault::BadBase64},
      {"15 bytes", std::string(20, 'A'), TCipherFault::NotWholeBlocks},
      {"17 bytes", std::string(20, 'A') + "AAA=", TCipherFault::NotWholeBlocks},
      {"1 byte", "AA==", TCipherFault::NotWholeBlocks},
      {"count above 15", WithLastBlockFrom(5, countTooBig, 0), TCipherFault::BadCount},
      {"too long", std::string(kMaxCipherLineChars + 4, 'A'), TCipherFault::LineTooLong},
  };
  THexCipher cipher;
  for (const auto& c : cases) {
    // Preset so each fault must clear the output.
    std::string record = "left over";
    EXPECT_EQ(cipher.Decipher(5, c.line, record), c.fault) << c.what;
    EXPECT_EQ(record, "") << c.what;
  }
  // The same swap with a count of 11 is a sound line: the block's first 11 characters follow
  // the two whole blocks.
  std::string record;
  EXPECT_EQ(cipher.Decipher(5, WithLastBlockFrom(5, countEleven, 0), record), TCipherFault::None);
  EXPECT_EQ(record, countEleven + countEleven.substr(0, 11));
}

TEST(HexCipher, LineNumbersEndWithFourHexDigits) {
  THexCipher cipher;
  std::string out;
  // kMaxHexLines itself is refused both ways, so line numbers run from 0 to kMaxHexLines - 1.
  EXPECT_EQ(cipher.Encipher(kMaxHexLines, ":00000001FF", out), TCipherFault::TooManyLines);
  EXPECT_EQ(cipher.Decipher(kMaxHexLines, *EncipherHexLine(0, ":00000001FF"), out),
            TCipherFault::TooManyLines);
  EXPECT_EQ(cipher.Encipher(0, RecordOfLength(kMaxRecordChars + 1), out),
            TCipherFault::LineTooLong);
}

TEST(HexCipher, WholeTextsRoundTripLineByLine) {
  const std::string hex = ":020000040800F2\n:04000000DEADBEEFC4\r\n\r\n:00000001FF";
  const THexTextResult enciphered = EncipherHexText(hex);
  ASSERT_EQ(enciphered.Fault, TCipherFault::None);
  // Four lines, the empty one included, each ended by CR LF.
  std::size_t lines = 0;
  // Counts the CR LF pairs in the enciphered text.
  for (std::size_t at = 0; (at = enciphered.Text.find("\r\n", at)) != std::string::npos; at += 2) {
    ++lines;
  }
  EXPECT_EQ(lines, 4u);
  const THexTextResult deciphered = DecipherHexText(enciphered.Text);
  ASSERT_EQ(deciphered.Fault, TCipherFault::None);
  // LF endings become CR LF, the empty line stays, and the last line gains one.
  EXPECT_EQ(deciphered.Text, ":020000040800F2\r\n:04000000DEADBEEFC4\r\n\r\n:00000001FF\r\n");
}

TEST(HexCipher, WholeTextFaultNamesItsLine) {
  std::string text = EncipherHexText(":020000040800F2\r\n:00000001FF\r\n").Text;
  text += "not*base64\r\n";
  const THexTextResult result = DecipherHexText(text);
  EXPECT_EQ(result.Fault, TCipherFault::BadBase64);
  // The appended line is the third, counted from 1; on a fault no text is returned.
  EXPECT_EQ(result.Line, 3u);
  EXPECT_EQ(result.Text, "");
}

}  // namespace
}  // namespace trivane
