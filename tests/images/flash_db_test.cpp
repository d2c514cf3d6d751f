/*
 * Tests the resource area of TFlashImages, a buffer whose first 0x600 bytes form a directory of
 * 8-byte entries at 8 times the item number, each holding the item's offset and size as two
 * big-endian 32-bit values. Items are added in number order through Buf_DB_AddFill, Buf_DB_AddBin
 * and the stream and file loads, each placed right after the one before. Each add reports the
 * bytes left free through its last argument, or 0 when it is refused. The tests read the buffer
 * back through Buf_DB to check entries and contents, and to check that refused adds leave both
 * untouched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "flash_test_support.h"
#include "images/flash_images.h"
#include "link/utf16.h"

namespace trivane {
namespace {

using namespace trivane::testing;

// Each test gets a fresh resource map and images built on its source; free_ starts at -1 so a test
// can tell that an add wrote it.
class BufDb : public ::testing::Test {
 protected:
  // The item's 8-byte directory entry, taken straight from the buffer at 8 times the item number.
  Bytes Entry(std::size_t item) const {
    const auto db = images_.Buf_DB();
    return Bytes(db.begin() + static_cast<std::ptrdiff_t>(8 * item),
                 db.begin() + static_cast<std::ptrdiff_t>(8 * item + 8));
  }
  Bytes Area(std::size_t from, std::size_t count) const {
    const auto db = images_.Buf_DB();
    return Bytes(db.begin() + static_cast<std::ptrdiff_t>(from),
                 db.begin() + static_cast<std::ptrdiff_t>(from + count));
  }
  // Adds items 0 .. count-1 as fills of `size` bytes.
  void AddFills(std::uint8_t count, std::int32_t size) {
    for (std::uint8_t id = 0; id < count; ++id) {
      ASSERT_TRUE(images_.Buf_DB_AddFill(id, size, 0, free_)) << int{id};
    }
  }

  TResourceMap resources_;
  TFlashImages images_{resources_.Source()};
  std::int32_t free_ = -1;
};

TEST_F(BufDb, FirstItemStartsAfterTheDirectoryWithBigEndianEntry) {
  ASSERT_TRUE(images_.Buf_DB_AddFill(0, 8192, 0xAB, free_));
  // Offset 0x600, the first byte after the directory, then size 0x2000 = 8192, both big-endian.
  EXPECT_EQ(Entry(0), (Bytes{0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x20, 0x00}));
  // 514560 = 0x80000 - 0x600 - 8192: the area is 0x80000 bytes, and the directory counts as used.
  EXPECT_EQ(free_, 514560);
  EXPECT_EQ(Area(0x600, 8192), Bytes(8192, 0xAB));
  // The fill stops at its size; the next byte keeps the area's zero.
  EXPECT_EQ(Area(0x600 + 8192, 1), Bytes{0});

  ASSERT_TRUE(images_.Buf_DB_AddFill(1, 0x123, 0x01, free_));
  // Item 1 starts at 0x600 + 0x2000 = 0x2600, so 0x2600 + 0x123 = 0x2723 bytes are used.
  EXPECT_EQ(Entry(1), (Bytes{0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x01, 0x23}));
  EXPECT_EQ(free_, 0x80000 - 0x2723);
}

struct FaultCase {
  const char* what;
  std::uint8_t id;
  std::int32_t size;
  TImageFault fault;
};

class BufDbRefusal : public BufDb, public ::testing::WithParamInterface<FaultCase> {};

// Five 16-byte items make 5 the only number that may come next. So 4 and 0 are taken, 6 lacks item
// 5, and 192 is past the 192 entries that 0x600 bytes hold. free_ is set to 7 so the refusal must
// visibly write 0.
TEST_P(BufDbRefusal, LeavesTheDirectoryAndReportsNoFreeFlash) {
  AddFills(5, 16);
  const Bytes area = Area(0, kBufDbSize);
  const FaultCase c = GetParam();
  free_ = 7;
  EXPECT_FALSE(images_.Buf_DB_AddFill(c.id, c.size, 0xEE, free_)) << c.what;
  EXPECT_EQ(free_, 0) << c.what;
  EXPECT_EQ(images_.LastError().Fault, c.fault) << c.what;
  EXPECT_TRUE(Area(0, kBufDbSize) == area) << c.what;
}

// The largest int32 size is expected to come back as AreaFull, not as a bad size.
INSTANTIATE_TEST_SUITE_P(
    Adds, BufDbRefusal,
    ::testing::Values(FaultCase{"occupied", 4, 16, TImageFault::ItemOccupied},
                      FaultCase{"first item again", 0, 16, TImageFault::ItemOccupied},
                      FaultCase{"predecessor missing", 6, 16, TImageFault::PreviousMissing},
                      FaultCase{"number 192", 192, 16, TImageFault::BadItemNumber},
                      FaultCase{"number 255", 255, 16, TImageFault::BadItemNumber},
                      FaultCase{"negative size", 5, -1, TImageFault::BadItemSize},
                      FaultCase{"largest size", 5, std::numeric_limits<std::int32_t>::max(),
                                TImageFault::AreaFull}));

TEST_F(BufDb, ItemsEndAtTheLastByteButOne) {
  // 0x7FFFF - 0x600 bytes placed from 0x600 end just before 0x7FFFF, which leaves the area's last
  // byte unused; one byte more reaches 0x80000 and is refused.
  constexpr std::int32_t kToLastButOne = 0x7FFFF - 0x600;
  ASSERT_FALSE(images_.Buf_DB_AddFill(0, kToLastButOne + 1, 0x55, free_));  // ends at 0x80000
  EXPECT_EQ(images_.LastError().Fault, TImageFault::AreaFull);
  // A refused add writes neither its entry nor its bytes.
  EXPECT_EQ(Entry(0), Bytes(8, 0));
  EXPECT_EQ(Area(0x600, 1), Bytes{0});

  ASSERT_TRUE(images_.Buf_DB_AddFill(0, kToLastButOne, 0x55, free_));  // ends at 0x7FFFF
  // free_ counts the last byte even though no item may cover it.
  EXPECT_EQ(free_, 1);
  EXPECT_EQ(Area(0x7FFFE, 2), (Bytes{0x55, 0x00}));
  // An empty item still fits at the end; a byte more does not.
  EXPECT_TRUE(images_.Buf_DB_AddFill(1, 0, 0x55, free_));
  EXPECT_EQ(free_, 1);
  // Item 2 would start at 0x7FFFF, since item 1 took no room, and end at 0x80000.
  EXPECT_FALSE(images_.Buf_DB_AddBin(2, 1, 1, Bytes{0x66}, free_));
  EXPECT_EQ(Area(0x7FFFF, 1), Bytes{0});
}

TEST_F(BufDb, EmptyFillTakesNoRoomAndEmptyBinaryIsRefused) {
  ASSERT_TRUE(images_.Buf_DB_AddFill(0, 0, 0xFF, free_));
  // A size-0 fill still gets an entry at 0x600, and item 1 then starts at the same offset.
  EXPECT_EQ(Entry(0), (Bytes{0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_TRUE(images_.Buf_DB_AddBin(1, 4, 4, Bytes{1, 2, 3, 4}, free_));
  EXPECT_EQ(Entry(1), (Bytes{0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x04}));
  EXPECT_EQ(Area(0x600, 4), (Bytes{1, 2, 3, 4}));
  // A binary item of size 0 is refused as BadItemSize, while a fill of size 0 is accepted.
  EXPECT_FALSE(images_.Buf_DB_AddBin(2, 0, 0, {}, free_));
  EXPECT_EQ(images_.LastError().Fault, TImageFault::BadItemSize);
}

TEST_F(BufDb, BinaryCopiesNoMoreThanTheItemOrTheData) {
  const Bytes data = Counting(8, 1);
  // Copy beyond the item's size: the next item's bytes stay untouched.
  ASSERT_TRUE(images_.Buf_DB_AddBin(0, 4, 8, data, free_));
  // Copy beyond the data handed over: the rest of the item stays zero.
  ASSERT_TRUE(images_.Buf_DB_AddBin(1, 6, 6, std::span(data).first(3), free_));
  // No copy: all zero.
  ASSERT_TRUE(images_.Buf_DB_AddBin(2, 3, 0, data, free_));
  // Item 0 holds 1..4, item 1 holds 1..3 then three zeros, and item 2 holds three zeros; the 14th
  // byte lies beyond all items.
  EXPECT_EQ(Area(0x600, 14), (Bytes{1, 2, 3, 4, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
  // 4 + 6 + 3 = 13 bytes are used after the directory.
  EXPECT_EQ(free_, 0x80000 - 0x600 - 13);
}

TEST_F(BufDb, LoadsStoreResourcesAndFilesWhole) {
  resources_.Add("00_GIF", BytesOf("GIF89a\x01\x02"));
  TempDir dir;
  // A non-ASCII file name checks that the path is opened as given.
  const auto file = dir.path() / "strona ł.css";
  std::ofstream(file, std::ios::binary) << "body{color:red}\r\n";

  // The resource was added as 00_GIF and is found as 00_gif.
  ASSERT_TRUE(images_.Buf_DB_LoadFromStream(0, "00_gif", free_));
  ASSERT_TRUE(images_.Buf_DB_LoadFromFile(1, file, free_));
  // Item 1 starts at 0x608, after the 8 GIF bytes, and its 17 bytes are the file exactly, CR LF
  // included.
  EXPECT_EQ(Entry(1), (Bytes{0x00, 0x00, 0x06, 0x08, 0x00, 0x00, 0x00, 0x11}));
  EXPECT_EQ(Area(0x600, 8 + 17), BytesOf("GIF89a\x01\x02"
                                         "body{color:red}\r\n"));
  EXPECT_EQ(free_, 0x80000 - 0x600 - 25);
}

TEST_F(BufDb, LoadsThatCannotReadTouchNoEntry) {
  TempDir dir;
  ASSERT_TRUE(images_.Buf_DB_AddFill(0, 16, 0, free_));
  // free_ is preset so each failure must set it to 0.
  free_ = 7;
  EXPECT_FALSE(images_.Buf_DB_LoadFromStream(1, "s1_gif", free_));
  // s1_gif was never added to the map.
  EXPECT_EQ(images_.LastError().Fault, TImageFault::MissingResource);
  EXPECT_EQ(free_, 0);
  EXPECT_FALSE(images_.Buf_DB_LoadFromFile(1, dir.path() / "brak.gif", free_));
  EXPECT_EQ(images_.LastError().Fault, TImageFault::UnreadableFile);
  const std::string text = Utf16ToUtf8(ImageErrorText(images_.LastError()));
  // The error text names the file that could not be read.
  EXPECT_NE(text.find("brak.gif"), std::string::npos) << text;
  EXPECT_FALSE(images_.Buf_DB_LoadFromFile(1, dir.path(), free_));  // a folder
  EXPECT_EQ(images_.LastError().Fault, TImageFault::UnreadableFile);
  // One byte larger than the whole area: refused before it is read.
  const auto huge = dir.path() / "ogromny.gif";
  std::ofstream(huge, std::ios::binary).close();
  std::filesystem::resize_file(huge, 0x80001);
  EXPECT_FALSE(images_.Buf_DB_LoadFromFile(1, huge, free_));
  EXPECT_EQ(images_.LastError().Fault, TImageFault::FileTooLarge);
  const std::string tooLarge = Utf16ToUtf8(ImageErrorText(images_.LastError()));
  EXPECT_NE(tooLarge.find("ogromny.gif\" jest większy niż obszar zasobów."), std::string::npos)
      << tooLarge;
  // None of the failed loads wrote item 1's entry, so it stays all zero.
  EXPECT_EQ(Entry(1), Bytes(8, 0));
}

TEST_F(BufDb, EmptyContentWritesItsEntryButFails) {
  resources_.Add("29_txt_pl", Bytes{});
  ASSERT_TRUE(images_.Buf_DB_AddFill(0, 16, 0, free_));
  EXPECT_FALSE(images_.Buf_DB_LoadFromStream(1, "29_txt_pl", free_));
  EXPECT_EQ(images_.LastError().Fault, TImageFault::EmptyItem);
  EXPECT_EQ(free_, 0);
  // The empty resource still gets an entry: offset 0x610, right after item 0's 16 bytes, and size
  // 0.
  EXPECT_EQ(Entry(1), (Bytes{0x00, 0x00, 0x06, 0x10, 0x00, 0x00, 0x00, 0x00}));
  // The next item follows at the same place.
  ASSERT_TRUE(images_.Buf_DB_AddFill(2, 4, 0, free_));
  // Item 2 reuses offset 0x610, because item 1 took no room.
  EXPECT_EQ(Entry(2), (Bytes{0x00, 0x00, 0x06, 0x10, 0x00, 0x00, 0x00, 0x04}));
}

struct PageCase {
  const char* what;
  std::string page;
  std::string stored;
};

class BufDbPages : public BufDb, public ::testing::WithParamInterface<PageCase> {};

TEST_P(BufDbPages, CompactsOnlyPagesThatOpenWithTheDoctype) {
  resources_.Add("n00_html_pl", GetParam().page);
  ASSERT_TRUE(images_.Buf_DB_LoadFromStream(0, "n00_html_pl", free_));
  const std::string& stored = GetParam().stored;
  // Only the low byte of the big-endian size is checked, which is enough for pages under 256
  // bytes.
  EXPECT_EQ(Entry(0)[7], stored.size());
  // The extra byte checks that nothing was written past the stored length.
  EXPECT_EQ(Area(0x600, stored.size() + 1), BytesOf(stored + std::string(1, '\0')));
}

// A page that opens exactly with <!DOCTYPE html>, in any case, loses the whitespace runs around
// its line breaks, while spaces inside a line and bytes above 0x7F stay. A byte-order mark, a
// leading blank, a cut doctype or other text is stored unchanged.
INSTANTIATE_TEST_SUITE_P(
    Pages, BufDbPages,
    ::testing::Values(
        PageCase{"markup runs together", "<!DOCTYPE html>\r\n  <p>\r\n\r\n\t x </p> \r\n",
                 "<!DOCTYPE html><p>x </p>"},
        PageCase{"any case", "<!doctype HTML>\n<b>\n</b>\n", "<!doctype HTML><b></b>"},
        PageCase{"Windows-1250 letters kept", "<!DOCTYPE html>\r\n<p>\xB3\xB9\xEA\x81</p>\r\n",
                 "<!DOCTYPE html><p>\xB3\xB9\xEA\x81</p>"},
        PageCase{"byte-order mark first", "\xEF\xBB\xBF<!DOCTYPE html>\r\n<p>\r\n",
                 "\xEF\xBB\xBF<!DOCTYPE html>\r\n<p>\r\n"},
        PageCase{"blank first", " <!DOCTYPE html>\r\n<p>\r\n", " <!DOCTYPE html>\r\n<p>\r\n"},
        PageCase{"cut doctype", "<!DOCTYPE htm", "<!DOCTYPE htm"},
        PageCase{"not a page", "body {\r\n  margin: 0;\r\n}\r\n",
                 "body {\r\n  margin: 0;\r\n}\r\n"}));

}  // namespace
}  // namespace trivane
