/*
 * Tests the STM32-style flash checksum and the two images that TFlashImages assembles. One is the
 * window of microcontroller flash (Buf_STM, addressed from kFlashBase). The other is the resource
 * area (Buf_DB), which starts with a directory of 8-byte entries: big-endian start, then size.
 * AssemblyBase fills a TResourceMap with small enciphered firmware images and a boot block. It
 * also stores every item resource with its own name as content, so an item's bytes show which
 * resource it came from. Each test then calls Prepare and reads entries, items and addresses back.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "flash_test_support.h"
#include "images/flash_checksum.h"
#include "images/flash_images.h"
#include "link/frame.h"
#include "link/utf16.h"

namespace trivane {
namespace {

using namespace trivane::testing;

TEST(FlashChecksum, MatchesTheCrcUnitOfTheMicrocontroller) {
  // Known answers of the STM32 CRC unit for one word written to its data register.
  EXPECT_EQ(FlashChecksum(Bytes{0x78, 0x56, 0x34, 0x12}), 0xDF8A8A2Bu);  // 0x12345678
  EXPECT_EQ(FlashChecksum(Bytes{0x00, 0x00, 0x00, 0x00}), 0xC704DD7Bu);
  // With no whole word, the result is the unit's reset value.
  EXPECT_EQ(FlashChecksum(Bytes{}), 0xFFFFFFFFu);
  // Bytes after the last whole word do not count.
  EXPECT_EQ(FlashChecksum(Bytes{0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0xCC}), 0xDF8A8A2Bu);
}

// The expected bytes show the checksum covers the two words before byte 8. The slot at offset 4 is
// read as zero, and the result is written there low byte first. The trailing 0x99 is left alone.
TEST(FlashChecksum, StoredChecksumCountsItsOwnSlotAsZero) {
  // Words 0x12345678 and the slot, whose old bytes must not count.
  Bytes image = {0x78, 0x56, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0x99};
  StoreFlashChecksum(image, 0, 8, 4);
  EXPECT_EQ(image, (Bytes{0x78, 0x56, 0x34, 0x12, 0x78, 0xE0, 0xF5, 0x9F, 0x99}));
}

struct Spot {
  int item;
  const char* resource;
};

// The layout one board's full assembly must produce, used by every Assembly test.
struct BoardCase {
  const char16_t* cpu;
  TBoard board;
  int items;  // occupied directory entries after a full assembly
  int firstPageItem;
  int lastGraphicItem;
  std::vector<Spot> spots;  // items that hold a named built-in resource
};

class AssemblyBase : public ::testing::Test {
 protected:
  // UpperBaseRecord(0x0800) makes later records address 0x0800xxxx. The record at 0x0801D7F0 ends
  // at 0x0801D800, where the F101 boot block begins.
  void SetUp() override {
    // Firmware images whose last record covers the checksum slot, so that zeroing it shows.
    resources_.Add("RE_VOZA_101_HEX",
                   Enciphered({UpperBaseRecord(0x0800), DataRecord(0x0000, Counting(16, 1)),
                               UpperBaseRecord(0x0801), DataRecord(0xD7F0, Counting(16, 0x40))}));
    // The boot block has the exact 2048 bytes the F101 layout places after its firmware.
    resources_.Add("BOOTLOADER_2_1_4_BIN", Counting(2048, 0x80));
    // The boot program's record in sector 1 is overwritten by the erased sectors.
    resources_.Add("RE_VOZA_BOOTLOADER_405_HEX",
                   Enciphered({UpperBaseRecord(0x0800), DataRecord(0x0000, Counting(16, 1)),
                               DataRecord(0x4000, Counting(16, 2))}));
    // The last record ends at 0x08080000, the end of the firmware region and the start of the area
    // copy, so it holds the checksum slot.
    resources_.Add("RE_VOZA_405_HEX",
                   Enciphered({UpperBaseRecord(0x0802), DataRecord(0x0000, Counting(16, 3)),
                               UpperBaseRecord(0x0807), DataRecord(0xFFF0, Counting(16, 4))}));
    // Every built-in item holds its own name, stored under an upper-case name.
    for (TBoard board : {TBoard::F101, TBoard::F405}) {
      for (const TItemRange& row : ItemRanges(board)) {
        for (std::size_t k = 0; k < row.Count; ++k) {
          const std::string name = ItemResourceName(row, k);
          // Keys are upper case while the item tables spell names in lower case, so the lookup
          // must ignore case. The content is the lower-case name.
          resources_.Add(ResourceKeyUpper(name), name);
        }
      }
    }
  }

  static std::string ResourceKeyUpper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }

  // Item n's directory entry is at 8·n: start in the first four bytes, size in the next four.
  std::uint32_t Start(int item) const { return GetU32BE(&images_.Buf_DB()[8 * item]); }
  std::uint32_t Size(int item) const { return GetU32BE(&images_.Buf_DB()[8 * item + 4]); }
  std::string ItemText(int item) const {
    const auto db = images_.Buf_DB();
    return std::string(db.begin() + Start(item), db.begin() + Start(item) + Size(item));
  }
  // Addresses are absolute flash addresses; kFlashBase is subtracted to index the window.
  Bytes Stm(std::uint32_t address, std::size_t count) const {
    const auto stm = images_.Buf_STM().subspan(address - kFlashBase, count);
    return Bytes(stm.begin(), stm.end());
  }
  Bytes Db(std::size_t from, std::size_t count) const {
    const auto db = images_.Buf_DB().subspan(from, count);
    return Bytes(db.begin(), db.end());
  }
  // Prepare passes the address of free_, which the assembly writes with the room left in the area.
  bool Prepare(const char16_t* cpu, bool update, const TResCfg& cfg = {},
               std::optional<std::span<const std::uint8_t, kKvaTextBytes>> text = std::nullopt) {
    return images_.Buf_STM_Buf_DB_Prepare(cpu, update, text, free_, cfg);
  }

  // Items 0 .. count-1 lie back to back from 0x600, every later entry is empty, and FreeFlash
  // is what follows the last item.
  void ExpectWholeDirectory(int count) const {
    ASSERT_EQ(Start(0), kDbFirstItemStart);
    for (int item = 1; item < count; ++item) {
      ASSERT_EQ(Start(item), Start(item - 1) + Size(item - 1)) << item;
    }
    for (int item = count; item < static_cast<int>(kDbEntryCount); ++item) {
      ASSERT_EQ(Db(8 * item, 8), Bytes(8, 0)) << item;
    }
    const std::uint32_t end = Start(count - 1) + Size(count - 1);
    // The free room is everything after the last item.
    EXPECT_EQ(free_, static_cast<std::int32_t>(kBufDbSize - end));
    EXPECT_EQ(Db(end, kBufDbSize - end), Bytes(kBufDbSize - end, 0));
  }

  TResourceMap resources_;
  TFlashImages images_{resources_.Source()};
  // -1 means the assembly has not written it.
  std::int32_t free_ = -1;
};

class Assembly : public AssemblyBase, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(Assembly, FullImageHoldsEveryItemInTableOrder) {
  const BoardCase& board = GetParam();
  // Whatever an earlier assembly left in the area goes first.
  std::fill(images_.Buf_DB().begin(), images_.Buf_DB().end(), std::uint8_t{0x5A});
  ASSERT_TRUE(Prepare(board.cpu, false)) << Utf16ToUtf8(ImageErrorText(images_.LastError()));
  ExpectWholeDirectory(board.items);
  for (const Spot& spot : board.spots) EXPECT_EQ(ItemText(spot.item), spot.resource) << spot.item;
  EXPECT_EQ(ItemText(board.firstPageItem), "u1_html_pl");
  EXPECT_EQ(ItemText(board.lastGraphicItem), "s8_gif");
}

TEST_P(Assembly, UserFilesReplaceTheirBuiltInItems) {
  const BoardCase& board = GetParam();
  TempDir dir;
  std::ofstream(dir.path() / "strona.html", std::ios::binary)
      << "<!DOCTYPE html>\r\n<body>\r\n  Dzie\xF1 dobry\r\n</body>\r\n";
  // Not a page, so it is copied byte for byte, CR LF included. The name has a non-ASCII letter to
  // test the UTF-8 to UTF-16 path.
  std::ofstream(dir.path() / "logo ż.gif", std::ios::binary) << "GIF89a\r\n\x01";
  TResCfg cfg;
  // Slot 0 of the pages replaces the first page item; slot 7 of the graphics replaces the last one
  // (s8_gif).
  cfg.U_Cgi[0] = Utf8ToUtf16((dir.path() / "strona.html").string());
  cfg.S_Gif[7] = Utf8ToUtf16((dir.path() / "logo ż.gif").string());
  ASSERT_TRUE(Prepare(board.cpu, false, cfg)) << Utf16ToUtf8(ImageErrorText(images_.LastError()));
  ExpectWholeDirectory(board.items);
  EXPECT_EQ(ItemText(board.firstPageItem), "<!DOCTYPE html><body>Dzie\xF1 dobry</body>");
  EXPECT_EQ(ItemText(board.firstPageItem + 1), "u2_html_pl");
  EXPECT_EQ(ItemText(board.lastGraphicItem), "GIF89a\r\n\x01");
}

TEST_P(Assembly, MissingUserFileStopsTheAssembly) {
  const BoardCase& board = GetParam();
  TempDir dir;
  TResCfg cfg;
  cfg.U_Cgi[4] = Utf8ToUtf16((dir.path() / "brak.html").string());
  EXPECT_FALSE(Prepare(board.cpu, false, cfg));
  // A failure while loading items reports no free room.
  EXPECT_EQ(free_, 0);
  EXPECT_EQ(images_.LastError().Fault, TImageFault::UnreadableFile);
  // Slot 4 maps to the fifth page item, and the error names that item.
  EXPECT_EQ(images_.LastError().Item, board.firstPageItem + 4);
  const std::string text = Utf16ToUtf8(ImageErrorText(images_.LastError()));
  EXPECT_NE(text.find("brak.html"), std::string::npos) << text;
  // The area is as far as it got: the pages before are in, the rest is empty.
  EXPECT_EQ(ItemText(board.firstPageItem + 3), "u4_html_pl");
  // The failing item's directory entry stays zero, as does everything after it.
  EXPECT_EQ(Db(8 * (board.firstPageItem + 4), 8), Bytes(8, 0));
}

TEST_P(Assembly, MissingResourceStopsTheAssembly) {
  resources_.Remove("42_gif");
  EXPECT_FALSE(Prepare(GetParam().cpu, false));
  EXPECT_EQ(free_, 0);
  EXPECT_EQ(images_.LastError().Fault, TImageFault::MissingResource);
  // The error names the resource as the item table spells it, not as it is stored.
  EXPECT_EQ(images_.LastError().Source, "42_gif");
}

TEST_P(Assembly, MissingFirmwareLeavesFreeFlashAsItWas) {
  const BoardCase& board = GetParam();
  resources_.Remove(board.board == TBoard::F101 ? "re_voza_101_hex" : "re_voza_405_hex");
  free_ = 4321;
  EXPECT_FALSE(Prepare(board.cpu, false));
  // The firmware is missing before the area is assembled, so free_ keeps its earlier value, unlike
  // when an item fails.
  EXPECT_EQ(free_, 4321);
  EXPECT_EQ(images_.LastError().Fault, TImageFault::MissingResource);
}

// F101 items 0 to 4 are fixed blocks, so its shared pages start at 5; F405 starts them at 0. F405
// has its own graphics 84 to 97 and its own texts 30 to 36, which is why it has 16 more items.
INSTANTIATE_TEST_SUITE_P(
    Boards, Assembly,
    ::testing::Values(
        BoardCase{u"F101",
                  TBoard::F101,
                  150,
                  134,
                  149,
                  {{5, "n00_html_pl"},      {6, "n01_html_pl"},     {7, "n02_101_html_pl"},
                   {16, "n11_101_html_pl"}, {17, "n12_html_pl"},    {18, "00_css"},
                   {19, "01_css"},          {20, "00_gif"},         {103, "83_gif"},
                   {104, "00_txt_pl"},      {106, "02_txt_pl"},     {107, "03_101_txt_pl"},
                   {108, "04_txt_pl"},      {112, "08_101_txt_pl"}, {114, "10_101_txt_pl"},
                   {115, "11_txt_pl"},      {119, "15_101_txt_pl"}, {120, "16_txt_pl"},
                   {127, "23_101_txt_pl"},  {128, "24_txt_pl"},     {133, "29_txt_pl"},
                   {138, "u5_html_pl"},     {141, "u8_html_pl"},    {142, "s1_gif"}}},
        BoardCase{u"F405",
                  TBoard::F405,
                  166,
                  150,
                  165,
                  {{0, "n00_html_pl"},      {1, "n01_html_pl"},  {2, "n02_405_html_pl"},
                   {11, "n11_405_html_pl"}, {12, "n12_html_pl"}, {13, "00_css"},
                   {14, "01_css"},          {15, "00_gif"},      {98, "83_gif"},
                   {99, "84_405_gif"},      {112, "97_405_gif"}, {113, "00_txt_pl"},
                   {116, "03_405_txt_pl"},  {117, "04_txt_pl"},  {121, "08_405_txt_pl"},
                   {123, "10_405_txt_pl"},  {124, "11_txt_pl"},  {128, "15_405_txt_pl"},
                   {136, "23_405_txt_pl"},  {142, "29_txt_pl"},  {143, "30_405_txt_pl"},
                   {149, "36_405_txt_pl"},  {157, "u8_html_pl"}, {158, "s1_gif"}}}));

class F101 : public AssemblyBase {};

TEST_F(F101, FirmwareAndBlockInTheWindowAndItemsZeroToFour) {
  ASSERT_TRUE(Prepare(u"F101", false));
  EXPECT_EQ(Stm(0x08000000, 16), Counting(16, 1));
  EXPECT_EQ(Stm(0x0801D7F0, 16), Counting(16, 0x40));  // no checksum without an update
  // The boot block follows the 0x1D800-byte firmware region directly.
  EXPECT_EQ(Stm(0x0801D800, 2048), Counting(2048, 0x80));
  // Four blocks of 8192, 256, 256 and 256 bytes, then item four, as large as the F101 firmware
  // region. Without a text or an update, all of them are zero.
  const std::pair<std::uint32_t, std::uint32_t> fixed[] = {
      {0x600, 8192}, {0x2600, 256}, {0x2700, 256}, {0x2800, 256}, {0x2900, 0x1D800}};
  for (int item = 0; item < 5; ++item) {
    EXPECT_EQ(Start(item), fixed[item].first) << item;
    EXPECT_EQ(Size(item), fixed[item].second) << item;
  }
  EXPECT_EQ(Db(0x600, 0x2900 + 0x1D800 - 0x600), Bytes(0x2900 + 0x1D800 - 0x600, 0));
}

TEST_F(F101, TextBlockFillsTheStartOfItemFour) {
  const Bytes text = Counting(kKvaTextBytes, 7);
  ASSERT_TRUE(Prepare(u"F101", false, {}, std::span<const std::uint8_t, kKvaTextBytes>(text)));
  EXPECT_EQ(Db(0x2900, kKvaTextBytes), text);
  // The text fills only the start of item four; the rest stays zero.
  EXPECT_EQ(Db(0x2900 + kKvaTextBytes, 0x1D800 - kKvaTextBytes), Bytes(0x1D800 - kKvaTextBytes, 0));
}

TEST_F(F101, UpdateCarriesTheChecksummedFirmwareInItemFour) {
  const Bytes text = Counting(kKvaTextBytes, 7);
  ASSERT_TRUE(Prepare(u"F101", true, {}, std::span<const std::uint8_t, kKvaTextBytes>(text)));
  Bytes firmware = Stm(0x08000000, 0x1D800);
  // The checksum is in the last four bytes of the region. The 12 bytes before them keep the last
  // record's data.
  const Bytes stored(firmware.end() - 4, firmware.end());
  const Bytes lastRecord = Counting(16, 0x40);
  EXPECT_EQ(Bytes(firmware.end() - 16, firmware.end() - 4),
            Bytes(lastRecord.begin(), lastRecord.begin() + 12));
  // The checksum is computed over the whole region with its own slot as zero, as
  // StoreFlashChecksum does, and stored low byte first.
  std::fill(firmware.end() - 4, firmware.end(), std::uint8_t{0});
  const std::uint32_t crc = FlashChecksum(firmware);
  EXPECT_EQ(stored,
            (Bytes{static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                   static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)}));
  // With an update, item four holds the checksummed firmware instead of the text passed in.
  EXPECT_EQ(Db(0x2900, 0x1D800), Stm(0x08000000, 0x1D800));
  ExpectWholeDirectory(150);
}

class F405 : public AssemblyBase {};

TEST_F(F405, ErasedSectorsChecksumAndTheAreaInTheUpperHalf) {
  ASSERT_TRUE(Prepare(u"F405", false));
  EXPECT_EQ(Stm(0x08000000, 16), Counting(16, 1));
  // 0x08004000 to 0x0800FFFF reads as erased (0xFF), which hides the boot program's second record.
  // 0x08010000 is not erased.
  EXPECT_EQ(Stm(0x08004000, 0xC000), Bytes(0xC000, 0xFF));
  EXPECT_EQ(Stm(0x08010000, 1), Bytes{0});
  EXPECT_EQ(Stm(0x08020000, 16), Counting(16, 3));
  Bytes firmware = Stm(0x08020000, 0x60000);
  // The bytes are reversed because the checksum is stored low byte first. Here it covers only the
  // 0x5FFFC bytes before the slot.
  const std::uint32_t stored = GetU32BE(
      Bytes{firmware[0x5FFFF], firmware[0x5FFFE], firmware[0x5FFFD], firmware[0x5FFFC]}.data());
  EXPECT_EQ(stored, FlashChecksum(std::span(firmware).first(0x5FFFC)));
  // A normal preparation copies the resource area into the upper half of flash.
  EXPECT_EQ(Stm(0x08080000, kBufDbSize), Db(0, kBufDbSize));
}

TEST_F(F405, UpdateSendsTheFirmwareAloneThroughTheArea) {
  std::fill(images_.Buf_DB().begin(), images_.Buf_DB().end(), std::uint8_t{0x5A});
  free_ = 4321;
  ASSERT_TRUE(Prepare(u"F405", true));
  // An update does not assemble the area, so free_ is left as it was.
  EXPECT_EQ(free_, 4321);
  EXPECT_EQ(Db(0, 0x60000), Stm(0x08020000, 0x60000));
  EXPECT_EQ(Db(0, 16), Counting(16, 3));
  const Bytes checksum = Db(0x5FFFC, 4);
  EXPECT_EQ(GetU32BE(Bytes{checksum[3], checksum[2], checksum[1], checksum[0]}.data()),
            FlashChecksum(Db(0, 0x5FFFC)));
  // Nothing follows the firmware: the rest of the area is zero, overwriting the earlier 0x5A fill.
  EXPECT_EQ(Db(0x60000, 0x20000), Bytes(0x20000, 0));
  // No resource area goes into the window with an update.
  EXPECT_EQ(Stm(0x08080000, 0x80000), Bytes(0x80000, 0));
}

TEST_F(F405, LaterPreparationsKeepWhatTheyDoNotLoad) {
  ASSERT_TRUE(Prepare(u"F405", false));
  const Bytes upper = Stm(0x08080000, 0x80000);
  // Preparing F101 afterwards leaves the F405 upper half and its erased sector untouched.
  ASSERT_TRUE(Prepare(u"F101", false));
  EXPECT_EQ(Stm(0x08080000, 0x80000), upper);
  EXPECT_EQ(Stm(0x08004000, 16), Bytes(16, 0xFF));
}

TEST_F(F405, OtherProcessorTextsChangeNothing) {
  ASSERT_TRUE(Prepare(u"F405", false));
  const Bytes stm = Stm(kFlashBase, kBufStmSize);
  const Bytes db = Db(0, kBufDbSize);
  // Only the exact texts "F101" and "F405" select a board. Any other text succeeds, changes
  // neither image and leaves free_ alone.
  for (const char16_t* cpu : {u"F103", u"f101", u"", u"F405 "}) {
    free_ = 99;
    EXPECT_TRUE(Prepare(cpu, false));
    EXPECT_EQ(free_, 99);
  }
  EXPECT_EQ(Stm(kFlashBase, kBufStmSize), stm);
  EXPECT_EQ(Db(0, kBufDbSize), db);
}

}  // namespace
}  // namespace trivane
