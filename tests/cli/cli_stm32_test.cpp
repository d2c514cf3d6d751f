// trivane-cli stm32 as a separate process against the simulated chip on a pseudo-terminal:
// what it prints, what lands in the chip, and its exit statuses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bootsim/boot_simulator.h"
#include "cli/cli_run.h"

namespace trivane::testing {
namespace {

using bootsim::BootSimOptions;
using bootsim::BootSimulator;

// Runs trivane-cli stm32 against a BootSimulator reached through its pseudo-terminal slave path,
// started by StartChip with a chosen product id and with pacing turned off. Each test calls
// StartChip before Run, which prefixes the command with "stm32 -D" and that path. Pattern builds a
// test image that varies byte by byte, and FlashAt copies a slice of the simulated flash by offset
// from its start. The tests check the info lines, binary and hex writes with a read-back, and exit
// statuses 3 for a failed programming run, 2 for a silent chip and 1 for local errors.
class CliStm32Test : public ::testing::Test {
 protected:
  // The default id 0x0413 is the one info reports as STM32F405.
  void StartChip(std::uint16_t productId = 0x0413) {
    BootSimOptions options;
    options.ProductId = productId;
    options.Pacing = false;
    sim_ = std::make_unique<BootSimulator>(options);
    ASSERT_TRUE(sim_->Start());
  }
  CliResult Run(const std::string& args) {
    return RunCliIn(dir_, "stm32 -D " + sim_->SlavePath() + " " + args);
  }
  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The value is truncated to a byte, and the i >> 8 term shifts each 256-byte block; at i = 256
    // it is 3328 + 1 = 0xD01, stored as 0x01.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 8));
    return bytes;
  }
  std::string FlashAt(std::uint32_t offset, std::size_t size) const {
    const std::vector<std::uint8_t> flash = sim_->Flash();
    // Offsets count from the start of the flash: a write at 0x08004000 lands at offset 0x4000.
    return {flash.begin() + offset, flash.begin() + offset + static_cast<std::ptrdiff_t>(size)};
  }

  ScratchDir dir_;
  std::unique_ptr<BootSimulator> sim_;
};

TEST_F(CliStm32Test, InfoNamesVersionIdAndChip) {
  StartChip();
  const CliResult r = Run("info");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bootloader=3.1\nid=0413\ncpu=STM32F405\n");
}

TEST_F(CliStm32Test, WritesABinaryImageAndReadsItBack) {
  StartChip();
  const std::string image = Pattern(0x1234);
  WriteFileBytes(dir_ / "a.bin", image);
  // A binary image needs an explicit --address.
  const CliResult w = Run("write " + dir_ / "a.bin" + " --address 0x08004000");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_NE(w.err.find("Rozpoznano procesor: STM32F405.\n"), std::string::npos);
  EXPECT_NE(w.err.find("\nProgramowanie zakończone poprawnie.\n"), std::string::npos);
  EXPECT_EQ(w.err.find('\r'), std::string::npos);  // no bar when standard error is a file
  EXPECT_EQ(FlashAt(0x4000, image.size()), image);

  // The read size 4660 is 0x1234, the size of the image just written.
  const CliResult r = Run("read " + dir_ / "back.bin" + " --address 0x08004000 --size 4660");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir_ / "back.bin"), image);
}

TEST_F(CliStm32Test, WritesAHexImageAtItsOwnAddresses) {
  StartChip(0x0410);
  // The hex image carries its own address: the extended linear address record gives 0x0800, so the
  // data record at 0x0010 lands at 0x08000010, flash offset 0x10.
  WriteFileBytes(dir_ / "a.hex", ":020000040800F2\r\n:0400100001020304E2\r\n:00000001FF\r\n");
  const CliResult w = Run("write " + dir_ / "a.hex");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(FlashAt(0x10, 4), std::string("\x01\x02\x03\x04"));
}

TEST_F(CliStm32Test, ProgrammingFailureEndsWithTheErrorText) {
  StartChip(0x0411);
  WriteFileBytes(dir_ / "a.bin", Pattern(256));
  const CliResult w = Run("write " + dir_ / "a.bin");
  // With chip id 0x0411 the write exits 3, and standard error must end with the
  // processor-recognition error.
  EXPECT_EQ(w.status, 3);
  const std::string last = "Błąd: nie można rozpoznać typu procesora lub procesor nieznany.\n";
  ASSERT_GE(w.err.size(), last.size());
  EXPECT_EQ(w.err.substr(w.err.size() - last.size()), last);
}

TEST_F(CliStm32Test, SilentChipExitsTwo) {
  StartChip();
  bootsim::BootSimFaults faults;
  // The chip never answers a sync, so the command exits 2 and prints only the no-answer message.
  faults.SilentSyncs = bootsim::kForever;
  sim_->SetFaults(faults);
  const CliResult r = Run("info");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Błąd: procesor nie odpowiada.\n");
}

TEST_F(CliStm32Test, LocalErrorsExitOne) {
  StartChip();
  EXPECT_EQ(Run("write " + dir_ / "missing.bin").status, 1);
  // A size that is not a number, a device path that does not exist and a missing -D all exit 1.
  EXPECT_EQ(Run("read " + dir_ / "x.bin" + " --address 0x08000000 --size zero").status, 1);
  EXPECT_EQ(RunCliIn(dir_, "stm32 -D " + dir_ / "no-such-tty" + " info").status, 1);
  EXPECT_EQ(RunCliIn(dir_, "stm32 info").status, 1);
}

}  // namespace
}  // namespace trivane::testing
