// trivane-cli image, run as a separate process over the program's own resources: the files it
// writes are the buffers a window would send, failures write nothing, and the firmware line
// format converts both ways.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/cli_run.h"

namespace trivane::testing {
namespace {

// Runs trivane-cli image commands and inspects the files they write. Item decodes a resource area
// whose start is a table of 8-byte entries, each a big-endian start offset followed by a
// big-endian size. BigEndian reads those fields, and FreeOf parses the "free=N" line the command
// prints. The tests cover the F405 flash window with the area in its upper half, the F101 update
// and user files, failed runs that leave files untouched, and the encipher/decipher round trip.
// kFlashBytes is the whole written flash window and kAreaBytes the resource area, so the area
// occupies the last 0x80000 of the 0x100000 bytes.
constexpr std::size_t kFlashBytes = 0x100000;
constexpr std::size_t kAreaBytes = 0x80000;

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Four bytes are shifted in, most significant first; the cast to uint8_t stops a char above 0x7F
  // from sign-extending into the upper bits. Example: bytes 00 00 06 00 give 0x600. The caller
  // must ensure at + 4 does not exceed the string's size.
  for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
  return value;
}

// The bytes of item `id` of a resource area.
std::string Item(const std::string& area, std::size_t id) {
  // Entry `id` occupies bytes 8*id to 8*id+7, start first and size second; item 15, for instance,
  // is read from bytes 120 to 127.
  const std::uint32_t start = BigEndian(area, 8 * id);
  const std::uint32_t size = BigEndian(area, 8 * id + 4);
  return area.substr(start, size);
}

long FreeOf(const std::string& out) {
  // rfind with position 0 can only match at the very start, so this checks the output begins with
  // "free="; stol parses the digits after those five characters and stops at the newline.
  EXPECT_EQ(out.rfind("free=", 0), 0u) << out;
  return std::stol(out.substr(5));
}

class CliImage : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(CliImage, F405WritesTheFlashWindowWithTheAreaAtItsEnd) {
  const CliResult r =
      RunCliIn(dir_, "image f405 --flash " + (dir_ / "flash.bin") + " --area " + (dir_ / "a.bin"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // More than 200 KiB of the area must stay free.
  EXPECT_GT(FreeOf(r.out), 200 * 1024);
  const std::string flash = ReadFileBytes(dir_ / "flash.bin");
  const std::string area = ReadFileBytes(dir_ / "a.bin");
  ASSERT_EQ(flash.size(), kFlashBytes);
  ASSERT_EQ(area.size(), kAreaBytes);
  // The flash window from 0x80000 onward must equal the area file byte for byte.
  EXPECT_EQ(flash.substr(0x80000), area);
  EXPECT_EQ(BigEndian(area, 0), 0x600u);
  // The last item ends where the free space begins.
  const std::size_t last = 165;
  // Entry 165 is taken as the final one: its start plus its size plus the printed free count must
  // equal kAreaBytes.
  EXPECT_EQ(BigEndian(area, 8 * last) + BigEndian(area, 8 * last + 4) + FreeOf(r.out), kAreaBytes);
  // Item 15 must begin with a GIF header.
  EXPECT_EQ(Item(area, 15).substr(0, 6), "GIF89a");
}

TEST_F(CliImage, F101UpdateCarriesTheFirmwareInItemFour) {
  const CliResult r = RunCliIn(
      dir_, "image f101 --update --flash " + (dir_ / "flash.bin") + " --area " + (dir_ / "a.bin"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string flash = ReadFileBytes(dir_ / "flash.bin");
  const std::string area = ReadFileBytes(dir_ / "a.bin");
  ASSERT_EQ(area.size(), kAreaBytes);
  // Item 4 must equal the first 0x1D800 bytes of the flash window.
  EXPECT_EQ(Item(area, 4), flash.substr(0, 0x1D800));
  // The firmware's checksum slot is filled in.
  EXPECT_NE(flash.substr(0x1D7FC, 4), std::string(4, '\0'));
}

TEST_F(CliImage, F101TakesTheTextsAndTheUsersFilesNamedRelativeToTheList) {
  // A 32768-byte text image, with "Tekst" at the start and zeros after it; a 100-byte file is
  // rejected in the usage test.
  std::string texts(32768, '\0');
  texts.replace(0, 5, "Tekst");
  WriteFileBytes(dir_ / "t.tvt", texts);
  std::filesystem::create_directories(dir_ / "moje");
  // A minimal GIF: the header, twenty filler bytes and the ';' trailer.
  const std::string gif = std::string("GIF89a") + std::string(20, '\x01') + ";";
  WriteFileBytes(dir_ / "moje/logo.gif", gif);
  // The list has CRLF lines for u1 to u8 and s1 to s8, and only s2 names a file; logo.gif is found
  // only if resolved against the list's own folder "moje".
  WriteFileBytes(dir_ / "moje/Res.txt",
                 "u1=\r\nu2=\r\nu3=\r\nu4=\r\nu5=\r\nu6=\r\nu7=\r\nu8=\r\n"
                 "s1=\r\ns2=logo.gif\r\ns3=\r\ns4=\r\ns5=\r\ns6=\r\ns7=\r\ns8=\r\n");
  const CliResult r = RunCliIn(dir_, "image f101 --texts " + (dir_ / "t.tvt") + " --res " +
                                         (dir_ / "moje/Res.txt") + " --area " + (dir_ / "a.bin"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string area = ReadFileBytes(dir_ / "a.bin");
  const std::string item4 = Item(area, 4);
  ASSERT_EQ(item4.size(), 0x1D800u);
  EXPECT_EQ(item4.substr(0, texts.size()), texts);
  // The texts fill the start of item 4 and the rest, up to 0x1D800 bytes, is zero.
  EXPECT_EQ(item4.substr(texts.size()), std::string(0x1D800 - texts.size(), '\0'));
  EXPECT_EQ(Item(area, 143), gif);  // user graphic 2
}

TEST_F(CliImage, AFailedAssemblyWritesNothingAndSaysWhy) {
  // brak.html does not exist, and the error must name it by its full path in the list's folder.
  WriteFileBytes(dir_ / "Res.txt", "u3=brak.html\r\n");
  // A file already at the output path must keep its old contents after the failure.
  WriteFileBytes(dir_ / "a.bin", "old");
  const CliResult r = RunCliIn(dir_, "image f405 --res " + (dir_ / "Res.txt") + " --area " +
                                         (dir_ / "a.bin") + " --flash " + (dir_ / "flash.bin"));
  // An assembly failure exits 4, with the resource error as the first line of standard error.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Błąd: nie można pobrać zasobów programu.\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(dir_ / "brak.html"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "a.bin"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "flash.bin"));
}

TEST_F(CliImage, UsageErrorsAndUnreadableArgumentsAreExitOne) {
  WriteFileBytes(dir_ / "short.tvt", std::string(100, 'x'));
  WriteFileBytes(dir_ / "t.tvt", std::string(32768, 'x'));
  const std::string area = " --area " + (dir_ / "a.bin");
  // Each argument set is invalid: no product, an unknown one, texts too short, texts missing,
  // texts for f405, texts with --update, a missing list, and a missing hex file for encipher.
  // Every one must exit 1, print nothing to standard output, say something on standard error and
  // never create a.bin, which all of them name as output.
  for (const std::string& args :
       {"image" + area, "image f999" + area, "image f101 --texts " + (dir_ / "short.tvt") + area,
        "image f101 --texts " + (dir_ / "none.tvt") + area,
        "image f405 --texts " + (dir_ / "t.tvt") + area,
        "image f101 --update --texts " + (dir_ / "t.tvt") + area,
        "image f101 --res " + (dir_ / "none.txt") + area,
        "image encipher " + (dir_ / "none.hex") + " " + (dir_ / "a.bin")}) {
    // Failures are labelled with the argument set that caused them.
    SCOPED_TRACE(args);
    const CliResult r = RunCliIn(dir_, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.bin"));
  }
}

TEST_F(CliImage, EncipherAndDecipherAreInverse) {
  // Intel HEX records: an extended linear address record, a 16-byte data record, a 4-byte data
  // record at 0x0010 and the end-of-file record, each ending in CRLF.
  const std::string hex =
      ":020000040800F2\r\n"
      ":10000000000002200D0100080F0100081101000896\r\n"
      ":0400100056342E31F9\r\n"
      ":00000001FF\r\n";
  WriteFileBytes(dir_ / "in.hex", hex);
  ASSERT_EQ(RunCliIn(dir_, "image encipher " + (dir_ / "in.hex") + " " + (dir_ / "e.txt")).status,
            0);
  const std::string enciphered = ReadFileBytes(dir_ / "e.txt");
  // No enciphered line keeps the ':' that starts an Intel HEX record.
  EXPECT_EQ(enciphered.find(':'), std::string::npos);
  ASSERT_EQ(RunCliIn(dir_, "image decipher " + (dir_ / "e.txt") + " " + (dir_ / "out.hex")).status,
            0);
  // Deciphering must restore the input exactly, CRLF endings included.
  EXPECT_EQ(ReadFileBytes(dir_ / "out.hex"), hex);

  // A damaged second line is named, and nothing is written.
  std::string damaged = enciphered;
  damaged[damaged.find("\r\n") + 3] = '*';
  WriteFileBytes(dir_ / "bad.txt", damaged);
  const CliResult r =
      RunCliIn(dir_, "image decipher " + (dir_ / "bad.txt") + " " + (dir_ / "x.hex"));
  // A damaged line gives exit 4, the message names "linia 2", and no output file is created.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("linia 2"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.hex"));
}

}  // namespace
}  // namespace trivane::testing
