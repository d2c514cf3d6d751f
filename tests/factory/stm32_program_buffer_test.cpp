// The bootloader client's program buffer without a chip: typed access at the window's edges,
// loading and saving binary and Intel HEX, and the checksum.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "factory/stm32_bootloader.h"

namespace trivane {
namespace {

constexpr std::uint32_t kBase = 0x08000000;
// Last byte of the 8 MiB window: kBase + 0x800000 - 1.
constexpr std::uint32_t kLast = 0x087FFFFF;

// Each fixture works in its own temporary directory, named with a random number. It records the
// progress and text of every report in two parallel vectors.
class ProgramBufferTest : public ::testing::Test {
 protected:
  ProgramBufferTest() {
    std::random_device seed;
    dir_ = std::filesystem::temp_directory_path() / ("stm32-buffer-" + std::to_string(seed()));
    std::filesystem::create_directories(dir_);
    boot_->SetOnSTM32Info([this](std::uint8_t progress, const std::string& text) {
      progress_.push_back(progress);
      messages_.push_back(text);
    });
  }
  ~ProgramBufferTest() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path File(const std::string& name) const { return dir_ / name; }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::unique_ptr<TSTM32BootLoader> boot_ = std::make_unique<TSTM32BootLoader>();
  std::filesystem::path dir_;
  std::vector<std::uint8_t> progress_;
  std::vector<std::string> messages_;
};

TEST_F(ProgramBufferTest, StartsZeroAndAccessesBothByteOrders) {
  // A fresh buffer reads 0. Values are little-endian by default, and true selects big-endian:
  // 0x11223344 stores 0x44 first and reads back big-endian as 0x44332211. The bytes at +2 are 0x22
  // then 0x11, which read as 0x1122.
  EXPECT_EQ(boot_->ReadCardinal(kBase), 0u);
  boot_->WriteCardinal(kBase, 0x11223344);
  EXPECT_EQ(boot_->ReadByte(kBase), 0x44);
  EXPECT_EQ(boot_->ReadCardinal(kBase, true), 0x44332211u);
  EXPECT_EQ(boot_->ReadWord(kBase + 2), 0x1122);
  // A big-endian store puts 0xA1 at the lower address, so the default read gives 0xB2A1.
  boot_->WriteWord(kBase + 8, 0xA1B2, true);
  EXPECT_EQ(boot_->ReadByte(kBase + 8), 0xA1);
  EXPECT_EQ(boot_->ReadWord(kBase + 8), 0xB2A1);
}

TEST_F(ProgramBufferTest, AccessOnlyWhenEveryByteLiesInTheWindow) {
  // kLast - 3 to kLast are the last four bytes that fit.
  boot_->WriteCardinal(kLast - 3, 0xCAFEBABE);
  EXPECT_EQ(boot_->ReadCardinal(kLast - 3), 0xCAFEBABEu);
  boot_->WriteCardinal(kLast - 2, 0x01020304);  // one byte past the end: ignored
  EXPECT_EQ(boot_->ReadCardinal(kLast - 3), 0xCAFEBABEu);
  // A read that overhangs the end returns 0, not the three bytes that lie inside.
  EXPECT_EQ(boot_->ReadCardinal(kLast - 2), 0u);
  EXPECT_EQ(boot_->ReadWord(kLast), 0u);
  boot_->WriteByte(kBase - 1, 0x55);
  EXPECT_EQ(boot_->ReadByte(kBase - 1), 0u);
  boot_->WriteWord(0xFFFFFFFF, 0x5555);  // wraps: ignored
  EXPECT_EQ(boot_->ReadByte(kBase), 0u);
}

TEST_F(ProgramBufferTest, ClearFillsOnlyARangeInsideTheWindow) {
  // Clear(value, address, count) fills exactly 4 bytes here, leaving kBase + 8 at 0.
  boot_->Clear(0xAA, kBase + 4, 4);
  EXPECT_EQ(boot_->ReadCardinal(kBase + 4), 0xAAAAAAAAu);
  EXPECT_EQ(boot_->ReadByte(kBase + 8), 0u);
  // Both ranges overhang the window, and the second also wraps past 0xFFFFFFFF, so neither writes
  // anything, not even the bytes that would fit.
  boot_->Clear(0xBB, kLast, 2);
  boot_->Clear(0xBB, 0xFFFFFFF0, 0x20);
  EXPECT_EQ(boot_->ReadByte(kLast), 0u);
}

TEST_F(ProgramBufferTest, LoadFromMemoryUpToTheBufferEnd) {
  const std::vector<std::uint8_t> bytes(0x101, 0x5A);
  // The offset is relative to kBase: 0x7FFF00 + 0x100 ends exactly at the buffer's end, so the
  // load succeeds without any report.
  EXPECT_TRUE(boot_->LoadBinProgramFromMemory(bytes.data(), 0x7FFF00, 0x100));
  EXPECT_EQ(boot_->ReadByte(kLast), 0x5A);
  EXPECT_TRUE(messages_.empty());
  boot_->Clear(0, kLast - 0xFF, 0x100);
  // One byte more is refused whole, with a single report at progress 0, and kLast stays cleared.
  EXPECT_FALSE(boot_->LoadBinProgramFromMemory(bytes.data(), 0x7FFF00, 0x101));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: przekroczony rozmiar bufora.");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(progress_[0], 0);
  EXPECT_EQ(boot_->ReadByte(kLast), 0u);

  // A null source is an error only when there are bytes to copy.
  EXPECT_FALSE(boot_->LoadBinProgramFromMemory(nullptr, 0, 0x10));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: brak danych.");
  EXPECT_TRUE(boot_->LoadBinProgramFromMemory(nullptr, 0, 0));  // nothing to copy
}

// A file larger than its area (the buffer from Offset on), or a HEX text over 16 MiB, is refused
// before it is read; the files here are sparse, so they take no room on the disk.
TEST_F(ProgramBufferTest, OversizedFilesAreRefusedUnread) {
  struct Case {
    const char* name;
    std::uintmax_t size;
    bool hex;
    std::uint32_t offset;
    bool refused;
  };
  const Case cases[] = {
      {"binary the size of the buffer", 0x800000, false, 0, false},
      {"binary one byte over", 0x800001, false, 0, true},
      {"binary over what is left from the offset", 0x200, false, 0x7FFF00, true},
      {"HEX of 16 MiB", std::uintmax_t{16} << 20, true, 0, false},
      {"HEX one byte over 16 MiB", (std::uintmax_t{16} << 20) + 1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = File(c.hex ? "big.hex" : "big.bin");
    // Creates an empty file; resize_file then extends it to the wanted size without writing data.
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, c.size);
    auto boot = std::make_unique<TSTM32BootLoader>();
    const bool loaded = c.hex ? boot->LoadHexProgramFromFile(path, c.offset, 0, false)
                              : boot->LoadBinProgramFromFile(path, c.offset, 0x100);
    EXPECT_EQ(loaded, !c.refused);
    EXPECT_EQ(boot->ErrorInfo(),
              c.refused ? "Błąd: za duży plik \"" + path.string() + "\"." : std::string());
    std::filesystem::remove(path);
  }
}

TEST_F(ProgramBufferTest, BinaryFileRoundTripAndMessages) {
  // Pattern i * 7 from offset 0x100, and the save must write exactly those 300 bytes.
  for (std::uint32_t i = 0; i < 300; ++i) boot_->WriteByte(kBase + 0x100 + i, std::uint8_t(i * 7));
  ASSERT_TRUE(boot_->SaveBinProgramToFile(File("a.bin"), 0x100, 300));
  EXPECT_EQ(std::filesystem::file_size(File("a.bin")), 300u);
  auto other = std::make_unique<TSTM32BootLoader>();
  ASSERT_TRUE(other->LoadBinProgramFromFile(File("a.bin"), 0x1000, 0x10000));
  // 299 * 7 = 2093, stored as 2093 - 2048 = 45.
  EXPECT_EQ(other->ReadByte(kBase + 0x1000 + 299), std::uint8_t(299 * 7));
  // The limit is 10, so only bytes 0 to 9 load: byte 9 is 63 and byte 10 stays 0.
  ASSERT_TRUE(other->LoadBinProgramFromFile(File("a.bin"), 0x2000, 10));  // Size limits
  EXPECT_EQ(other->ReadByte(kBase + 0x2000 + 9), 63);
  EXPECT_EQ(other->ReadByte(kBase + 0x2000 + 10), 0);

  const auto missing = File("missing.bin");
  EXPECT_FALSE(boot_->LoadBinProgramFromFile(missing, 0, 10));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: brak dostępu do pliku \"" + missing.string() + "\".");
  const auto bad = File("no/such/dir/x.bin");
  EXPECT_FALSE(boot_->SaveBinProgramToFile(bad, 0, 10));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: nie można utworzyć pliku \"" + bad.string() + "\".");
  // 0x7FFFF0 + 0x11 ends one byte past the buffer, so nothing is written.
  EXPECT_FALSE(boot_->SaveHexProgramToFile(File("x.hex"), 0x7FFFF0, 0x11));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: przekroczony rozmiar bufora.");
}

TEST_F(ProgramBufferTest, HexSaveStartsANewSegmentAt64KiB) {
  for (std::uint32_t i = 0; i < 32; ++i) boot_->WriteByte(kBase + 0xFFF0 + i, std::uint8_t(i));
  // Bytes 0xFFF0 to 0x1000F cross a 64 KiB boundary, so each segment opens with a type 04 record
  // giving the upper address, first 0x0800 and then 0x0801. Each checksum is the two's complement
  // of the byte sum: 02+00+00+04+08+01 = 0x0F gives 0xF1. Lines end in CR LF, and the file ends
  // with the type 01 record.
  ASSERT_TRUE(boot_->SaveHexProgramToFile(File("a.hex"), 0xFFF0, 32));
  EXPECT_EQ(Slurp(File("a.hex")),
            ":020000040800F2\r\n"
            ":10FFF000000102030405060708090A0B0C0D0E0F89\r\n"
            ":020000040801F1\r\n"
            ":10000000101112131415161718191A1B1C1D1E1F78\r\n"
            ":00000001FF\r\n");
}

// A range that is not 16-byte aligned must still not carry bytes over the 64 KiB boundary in
// one record (its 16-bit address would wrap) nor bytes past the range.
TEST_F(ProgramBufferTest, HexSaveCutsRecordsAtBoundaryAndRangeEnd) {
  for (std::uint32_t i = 0; i < 16; ++i) boot_->WriteByte(kBase + 0xFFF8 + i, std::uint8_t(i));
  // Sixteen bytes from 0xFFF8 split into two 8-byte records, one on each side of 0x10000.
  ASSERT_TRUE(boot_->SaveHexProgramToFile(File("b.hex"), 0xFFF8, 16));
  EXPECT_EQ(Slurp(File("b.hex")),
            ":020000040800F2\r\n"
            ":08FFF8000001020304050607E5\r\n"
            ":020000040801F1\r\n"
            ":0800000008090A0B0C0D0E0F9C\r\n"
            ":00000001FF\r\n");
  boot_->WriteByte(kBase + 0x10, 0xAA);
  boot_->WriteByte(kBase + 0x11, 0xBB);
  // Two bytes give one 2-byte record: 02+00+10+00+AA+BB = 0x177, whose low byte 0x77 gives
  // checksum 0x89.
  ASSERT_TRUE(boot_->SaveHexProgramToFile(File("c.hex"), 0x10, 2));
  EXPECT_EQ(Slurp(File("c.hex")), ":020000040800F2\r\n:02001000AABB89\r\n:00000001FF\r\n");
}

TEST_F(ProgramBufferTest, HexFileRoundTrip) {
  // 0x120 bytes from 0x1FF80 cross 0x20000, so the reload must apply the type 04 record written
  // between the two parts.
  for (std::uint32_t i = 0; i < 0x120; ++i) boot_->WriteByte(kBase + 0x1FF80 + i, std::uint8_t(i));
  ASSERT_TRUE(boot_->SaveHexProgramToFile(File("r.hex"), 0x1FF80, 0x120));
  auto other = std::make_unique<TSTM32BootLoader>();
  // Offset 0 and size 0 load every record, as the table's size-0 cases show.
  ASSERT_TRUE(other->LoadHexProgramFromFile(File("r.hex"), 0, 0, true));
  for (std::uint32_t i = 0; i < 0x120; ++i)
    ASSERT_EQ(other->ReadByte(kBase + 0x1FF80 + i), std::uint8_t(i)) << i;
}

// Offset shifts every address, size limits the bytes loaded, and forced turns a record outside the
// window from skipped into an error. address and value name one byte to check afterwards.
struct HexCase {
  const char* name;
  std::string text;
  std::uint32_t offset;
  std::uint32_t size;
  bool forced;
  bool result;
  const char* streamError;  // "" when the load succeeds
  std::uint32_t address;    // a byte to check afterwards
  std::uint8_t value;
};

class HexLoadTest : public ProgramBufferTest, public ::testing::WithParamInterface<HexCase> {};

// In "plain", the type 04 record sets the upper address 0x0800 and four bytes land at kBase + 0x10
// to 0x13, so kBase + 0x13 holds 4. Offset 0x100 moves that byte to kBase + 0x113, and size 2
// keeps kBase + 0x12 at 0. Without a type 04 record, data lies at 0x10, below the window. In "last
// record address", sixteen bytes from 0x087FFFEF reach kLast - 1. In the damaged cases, the
// checked byte shows nothing of the bad record landed.
const HexCase kHexCases[] = {
    {"plain", ":020000040800F2\n:0400100001020304E2\n:00000001FF\n", 0, 0, false, true, "",
     kBase + 0x13, 4},
    {"offset and no final break", ":020000040800F2\r\n:0400100001020304E2", 0x100, 0, false, true,
     "", kBase + 0x113, 4},
    {"CR-only line ends", ":020000040800F2\r:0400100001020304E2\r:00000001FF\r", 0, 0, false, true,
     "", kBase + 0x13, 4},
    {"type 05 sets the base", ":0400000508000000EF\n:010020007768\n", 0, 0, false, true, "",
     kBase + 0x20, 0x77},
    {"size limit", ":020000040800F2\n:0400100001020304E2\n", 0, 2, false, true, "", kBase + 0x12,
     0},
    {"non-record lines skipped", "garbage\n\n:020000040800F2\n:0100000011EE\n", 0, 0, false, true,
     "", kBase, 0x11},
    {"damaged count", ":0G0000040800F2\n", 0, 0, false, false, "Błąd: uszkodzone dane.", kBase, 0},
    {"damaged data", ":020000040800F2\n:04001000010203X4E2\n", 0, 0, false, false,
     "Błąd: uszkodzone dane.", kBase + 0x10, 0},
    {"short record", ":020000040800F2\n:04001000010203\n", 0, 0, false, false,
     "Błąd: uszkodzone dane.", kBase + 0x10, 0},
    {"below the window skipped", ":0400100001020304E2\n", 0, 0, false, true, "", kBase + 0x10, 0},
    {"below the window forced", ":0400100001020304E2\n", 0, 0, true, false,
     "Błąd: adres poza zakresem bufora.", kBase + 0x10, 0},
    {"last record address", ":02000004087F73\n:10FFEF00000102030405060708090A0B0C0D0E0F00\n", 0, 0,
     true, true, "", kLast - 1, 0x0F},
    {"past the last record address", ":02000004087F73\n:01FFF00055BB\n", 0, 0, true, false,
     "Błąd: adres poza zakresem bufora.", kLast - 15, 0},
    {"empty stream", "", 0, 0, false, false, "Błąd: brak danych.", kBase, 0},
};

TEST_P(HexLoadTest, FromStream) {
  const HexCase& c = GetParam();
  std::istringstream stream(c.text);
  stream.get();  // the load reads from the start, wherever the stream stands
  // The call must get the expected result even though the stream no longer stands at its start.
  EXPECT_EQ(boot_->LoadHexProgramFromStream(stream, c.offset, c.size, c.forced), c.result);
  EXPECT_EQ(boot_->ErrorInfo(), c.streamError);
  EXPECT_EQ(boot_->ReadByte(c.address), c.value);
}

TEST_P(HexLoadTest, FromFile) {
  const HexCase& c = GetParam();
  const auto path = File("in.hex");
  std::ofstream(path, std::ios::binary) << c.text;
  const bool expected = c.text.empty() ? true : c.result;  // an empty file is just its end
  EXPECT_EQ(boot_->LoadHexProgramFromFile(path, c.offset, c.size, c.forced), expected);
  std::string error = c.streamError;
  // A file reports a parse error with its path instead of the stream's text, and an empty file
  // loads with no error at all.
  if (error == "Błąd: uszkodzone dane.") error = "Błąd: uszkodzony plik \"" + path.string() + "\".";
  if (c.text.empty()) error.clear();
  EXPECT_EQ(boot_->ErrorInfo(), error);
  EXPECT_EQ(boot_->ReadByte(c.address), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexLoadTest, ::testing::ValuesIn(kHexCases));

TEST_F(ProgramBufferTest, HexFileThatCannotBeOpened) {
  const auto missing = File("none.hex");
  // A file that cannot be opened gives the access error naming its path.
  EXPECT_FALSE(boot_->LoadHexProgramFromFile(missing, 0, 0, false));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: brak dostępu do pliku \"" + missing.string() + "\".");
}

TEST_F(ProgramBufferTest, Crc32KnownAnswersAndRange) {
  boot_->WriteCardinal(kBase, 0x12345678);
  boot_->WriteCardinal(kBase + 4, 0x9ABCDEF0);
  // Known answers for the first word and for both words together.
  EXPECT_EQ(boot_->CalcCrc32(kBase, 4), 0xDF8A8A2Bu);
  EXPECT_EQ(boot_->CalcCrc32(kBase, 7), 0xDF8A8A2Bu);  // the partial word does not count
  EXPECT_EQ(boot_->CalcCrc32(kBase, 8), 0x7D24A31Bu);
  // Computing the checksum sends no report.
  EXPECT_TRUE(messages_.empty());
  // Four bytes from kLast - 2 overhang the window, so the result is 0 with the range error.
  EXPECT_EQ(boot_->CalcCrc32(kLast - 2, 4), 0u);
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: adres programu z poza zakresu bufora.");
}

}  // namespace
}  // namespace trivane
