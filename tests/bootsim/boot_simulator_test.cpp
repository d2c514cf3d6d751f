/*
 * Exercises BootSimulator only through its slave device, with BootLine as the host, and checks the
 * simulator's own state through Flash, OptionBytes, ReadoutProtected and Traffic. The fixture
 * creates and starts a simulator with each test's options, pacing off unless asked for, then opens
 * a line on SlavePath. A line must Sync before commands are answered. A protection change or an
 * option-byte write restarts the bootloader, so a new sync is needed. Faults set with SetFaults
 * make chosen answers silent, refused, corrupted or late.
 */
#include "bootsim/boot_simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "boot_line.h"
#include "factory/stm32_protocol.h"

namespace trivane::bootsim {
namespace {

using stm32::Code;
using stm32::Command;
using stm32::kAck;
using stm32::kNack;
using testing::BootLine;

// One Write or Read frame carries at most 256 bytes, since its count byte holds the length less
// one.
constexpr std::uint32_t kBlockBytes = 256;

// Byte i is seed + 7 * i cut to eight bits, so seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16.
// Two different seeds differ at every index.
std::vector<std::uint8_t> Pattern(std::size_t count, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

// A started simulator and a line to it; options per test.
class BootSimTest : public ::testing::Test {
 protected:
  void Start(BootSimOptions options = NoPacing()) {
    sim_ = std::make_unique<BootSimulator>(options);
    ASSERT_TRUE(sim_->Start());
    line_ = std::make_unique<BootLine>(sim_->SlavePath());
    ASSERT_TRUE(line_->IsOpen());
  }
  static BootSimOptions NoPacing() {
    BootSimOptions options;
    options.Pacing = false;
    return options;
  }
  // The line is closed first, so the client end is gone before the simulator stops serving it.
  // Stop runs only if a simulator was created.
  void TearDown() override {
    line_.reset();
    if (sim_) sim_->Stop();
  }

  std::unique_ptr<BootSimulator> sim_;
  std::unique_ptr<BootLine> line_;
};

// A command is two bytes, so {0x00, 0x00} is a code with a mismatching second byte. It draws a
// NACK like the repeated sync byte.
TEST_F(BootSimTest, SyncOnceThenFurtherSyncBytesAreRefused) {
  Start();
  EXPECT_TRUE(line_->Sync());
  line_->Send({stm32::kSync});
  EXPECT_EQ(line_->ReceiveByte(), kNack);
  line_->Send({0x00, 0x00});  // a command whose complement is wrong
  EXPECT_EQ(line_->ReceiveByte(), kNack);
}

struct IdentityCase {
  std::uint16_t ProductId;
  bool ExtendedErase;
  std::uint32_t OptionBase;
};

class BootSimIdentityTest : public BootSimTest,
                            public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(BootSimIdentityTest, AnswersGetGetVersionAndGetId) {
  BootSimOptions options = NoPacing();
  options.ProductId = GetParam().ProductId;
  options.ExtendedErase = GetParam().ExtendedErase;
  Start(options);
  ASSERT_TRUE(line_->Sync());
  line_->SendCommand(Code(Command::Get));
  // Fifteen bytes: ACK, the count 11 for twelve following bytes, the version 0x31, eleven command
  // codes from Get to ReadoutUnprotect, and a closing ACK. Index 9 is the erase command on offer:
  // 0x44 with ExtendedErase, 0x43 without.
  const auto get = line_->Receive(15);
  ASSERT_EQ(get.size(), 15u);
  EXPECT_EQ(get[0], kAck);
  EXPECT_EQ(get[1], 11);  // bytes that follow, less one
  EXPECT_EQ(get[2], 0x31);
  EXPECT_EQ(get[3], Code(Command::Get));
  EXPECT_EQ(get[9], GetParam().ExtendedErase ? 0x44 : 0x43);
  EXPECT_EQ(get[13], Code(Command::ReadoutUnprotect));
  EXPECT_EQ(get[14], kAck);

  line_->SendCommand(Code(Command::GetVersion));
  EXPECT_EQ(line_->Receive(5), (std::vector<std::uint8_t>{kAck, 0x31, 0, 0, kAck}));
  line_->SendCommand(Code(Command::GetId));
  // Count 1 announces two id bytes, most significant first, so 0x0413 gives 0x04 then 0x13.
  EXPECT_EQ(line_->Receive(5), (std::vector<std::uint8_t>{
                                   kAck, 1, static_cast<std::uint8_t>(GetParam().ProductId >> 8),
                                   static_cast<std::uint8_t>(GetParam().ProductId), kAck}));
  // The 0x0411 case has extended erase yet reports kOptionBaseOther, so in these cases the base
  // follows the product id, not the erase form.
  EXPECT_EQ(sim_->OptionBase(), GetParam().OptionBase);
}

INSTANTIATE_TEST_SUITE_P(Chips, BootSimIdentityTest,
                         ::testing::Values(IdentityCase{0x0413, true, kOptionBaseF405},
                                           IdentityCase{0x0410, false, kOptionBaseOther},
                                           IdentityCase{0x0411, true, kOptionBaseOther}));

TEST_F(BootSimTest, FlashTakesWritesOnlyWhereErased) {
  Start();
  ASSERT_TRUE(line_->Sync());
  // Seed 2 differs from seed 1 at every index, so the second write would have to change every
  // programmed cell.
  const auto block = Pattern(kBlockBytes, 1);
  EXPECT_TRUE(line_->Write(kFlashBase, block));
  EXPECT_EQ(line_->Read(kFlashBase, kBlockBytes), block);
  // Rewriting programmed cells with other values is refused and changes nothing.
  EXPECT_FALSE(line_->Write(kFlashBase, Pattern(kBlockBytes, 2)));
  EXPECT_EQ(line_->Read(kFlashBase, kBlockBytes), block);
  EXPECT_TRUE(line_->MassErase(true));
  EXPECT_EQ(line_->Read(kFlashBase, 4), (std::vector<std::uint8_t>(4, 0xFF)));
  EXPECT_TRUE(line_->Write(kFlashBase, Pattern(kBlockBytes, 2)));
  const auto flash = sim_->Flash();
  EXPECT_EQ(std::vector<std::uint8_t>(flash.begin(), flash.begin() + kBlockBytes),
            Pattern(kBlockBytes, 2));
}

// A read is refused as a whole when any byte lies outside memory. From kFlashBase + size - 2, four
// bytes need two beyond the end.
TEST_F(BootSimTest, AddressesOutsideMemoryAreRefused) {
  Start();
  ASSERT_TRUE(line_->Sync());
  EXPECT_TRUE(line_->Read(0x20000000, 4).empty());
  EXPECT_TRUE(line_->Read(kFlashBase + kDefaultFlashSize - 2, 4).empty());  // runs off the end
  EXPECT_FALSE(line_->Write(0x00000000, {1, 2, 3, 4}));
  line_->SendCommand(Code(Command::ReadMemory));
  ASSERT_EQ(line_->ReceiveByte(), kAck);
  // The XOR of 08 00 00 00 is 0x08, so the zero after them fails the check.
  line_->Send({0x08, 0x00, 0x00, 0x00, 0x00});  // wrong checksum
  EXPECT_EQ(line_->ReceiveByte(), kNack);
}

TEST_F(BootSimTest, PageErasesClearOnlyTheNamedPages) {
  BootSimOptions options = NoPacing();
  options.ProductId = 0x0410;
  options.ExtendedErase = false;
  options.FlashSize = 0x20000;
  Start(options);
  sim_->SetFlash(0, std::vector<std::uint8_t>(0x20000, 0x00));
  ASSERT_TRUE(line_->Sync());
  line_->SendCommand(Code(Command::Erase));
  ASSERT_EQ(line_->ReceiveByte(), kAck);
  // The first byte is the page count less one, and SendChecked appends 1 ^ 2 ^ 5 = 6. With 1 KiB
  // pages, page 2 spans bytes 2048 to 3071, and the checks bound it on both sides.
  line_->SendChecked({1, 2, 5});  // two pages: 2 and 5
  EXPECT_EQ(line_->ReceiveByte(), kAck);
  const auto flash = sim_->Flash();
  EXPECT_EQ(flash[2 * 1024 - 1], 0x00);
  EXPECT_EQ(flash[2 * 1024], 0xFF);
  EXPECT_EQ(flash[3 * 1024 - 1], 0xFF);
  EXPECT_EQ(flash[3 * 1024], 0x00);
  EXPECT_EQ(flash[5 * 1024 + 100], 0xFF);
  // The extended form is not offered by this chip.
  line_->SendCommand(Code(Command::ExtendedErase));
  EXPECT_EQ(line_->ReceiveByte(), kNack);
}

TEST_F(BootSimTest, ExtendedPageEraseUsesSectorsOfTheF405) {
  Start();
  sim_->SetFlash(0, std::vector<std::uint8_t>(kDefaultFlashSize, 0x00));
  ASSERT_TRUE(line_->Sync());
  line_->SendCommand(Code(Command::ExtendedErase));
  ASSERT_EQ(line_->ReceiveByte(), kAck);
  // Two bytes of sector count less one, two of sector number, then the XOR 0x04. The checks bound
  // sector 4 at 0x10000 and 0x20000 on the zero-filled flash.
  line_->SendChecked({0x00, 0x00, 0x00, 0x04});  // one sector: number 4 (64 KiB at 64 KiB)
  EXPECT_EQ(line_->ReceiveByte(), kAck);
  const auto flash = sim_->Flash();
  EXPECT_EQ(flash[0x10000 - 1], 0x00);
  EXPECT_EQ(flash[0x10000], 0xFF);
  EXPECT_EQ(flash[0x20000 - 1], 0xFF);
  EXPECT_EQ(flash[0x20000], 0x00);
  // A second bank does not exist; a sector beyond the flash neither.
  line_->SendCommand(Code(Command::ExtendedErase));
  ASSERT_EQ(line_->ReceiveByte(), kAck);
  // 0xFF ^ 0xFD is 0x02, so the checksum is right and the NACK comes from the request itself.
  line_->Send({0xFF, 0xFD, 0x02});
  EXPECT_EQ(line_->ReceiveByte(), kNack);
  line_->SendCommand(Code(Command::ExtendedErase));
  ASSERT_EQ(line_->ReceiveByte(), kAck);
  line_->SendChecked({0x00, 0x00, 0x00, 0x0C});
  EXPECT_EQ(line_->ReceiveByte(), kNack);
}

TEST_F(BootSimTest, ReadoutProtectionRefusesReadsUntilUnprotectWipesTheFlash) {
  BootSimOptions options = NoPacing();
  options.ReadoutProtected = true;
  Start(options);
  sim_->SetFlash(0, Pattern(64, 3));
  ASSERT_TRUE(line_->Sync());
  line_->SendCommand(Code(Command::ReadMemory));
  EXPECT_EQ(line_->ReceiveByte(), kNack);
  line_->SendCommand(Code(Command::ReadoutUnprotect));
  EXPECT_EQ(line_->Receive(2), (std::vector<std::uint8_t>{kAck, kAck}));
  EXPECT_FALSE(sim_->ReadoutProtected());
  EXPECT_EQ(sim_->Flash()[0], 0xFF);
  // The bootloader restarted and waits for a sync byte before anything else.
  line_->SendCommand(Code(Command::Get));
  EXPECT_EQ(line_->ReceiveByte(200), -1);
  ASSERT_TRUE(line_->Sync());
  EXPECT_EQ(line_->Read(kFlashBase, 4).size(), 4u);

  line_->SendCommand(Code(Command::ReadoutProtect));
  EXPECT_EQ(line_->Receive(2), (std::vector<std::uint8_t>{kAck, kAck}));
  EXPECT_TRUE(sim_->ReadoutProtected());
  ASSERT_TRUE(line_->Sync());
  EXPECT_TRUE(line_->Read(kFlashBase, 4).empty());
  EXPECT_EQ(sim_->Traffic().Restarts, 2u);
}

TEST_F(BootSimTest, OptionBytesReadBackWhatWasWrittenAfterARestart) {
  Start();
  ASSERT_TRUE(line_->Sync());
  const auto before = line_->Read(kOptionBaseF405, kOptionBytesSize);
  ASSERT_EQ(before.size(), kOptionBytesSize);
  const std::vector<std::uint8_t> wanted = {0xEC, 0xAA, 0xFF, 0xFF};
  EXPECT_TRUE(line_->Write(kOptionBaseF405, wanted));
  // The restart made a fresh sync necessary.
  line_->SendCommand(Code(Command::Get));
  EXPECT_EQ(line_->ReceiveByte(200), -1);
  ASSERT_TRUE(line_->Sync());
  EXPECT_EQ(line_->Read(kOptionBaseF405, 4), wanted);
  EXPECT_EQ(sim_->OptionBytes()[0], 0xEC);
  EXPECT_EQ(sim_->Traffic().Restarts, 1u);
}

// Each silent sync is waited out for 100 ms. The third sync byte is answered.
TEST_F(BootSimTest, InjectedFaults) {
  Start();
  BootSimFaults faults;
  faults.SilentSyncs = 2;
  faults.NackWriteAddress = kFlashBase + 3 * kBlockBytes;
  faults.CorruptReadAddress = kFlashBase + 5;
  faults.NackCommand = Code(Command::Go);
  sim_->SetFaults(faults);
  line_->Send({stm32::kSync});
  EXPECT_EQ(line_->ReceiveByte(100), -1);
  line_->Send({stm32::kSync});
  EXPECT_EQ(line_->ReceiveByte(100), -1);
  ASSERT_TRUE(line_->Sync());
  EXPECT_TRUE(line_->Write(kFlashBase + 2 * kBlockBytes, Pattern(kBlockBytes, 4)));
  EXPECT_FALSE(line_->Write(kFlashBase + 3 * kBlockBytes, Pattern(kBlockBytes, 4)));
  EXPECT_TRUE(line_->Write(kFlashBase, Pattern(16, 0)));
  auto read = line_->Read(kFlashBase, 16);
  ASSERT_EQ(read.size(), 16u);
  // At the corrupted address the answer carries the complement of the stored byte, while the flash
  // keeps the value.
  EXPECT_EQ(read[5], static_cast<std::uint8_t>(~Pattern(16, 0)[5]));
  EXPECT_EQ(sim_->Flash()[5], Pattern(16, 0)[5]);  // only the answer is wrong
  line_->SendCommand(Code(Command::Go));
  EXPECT_EQ(line_->ReceiveByte(), kNack);
}

// The ACK waits 300 ms, well inside the 5000 ms MassErase allows. The 290 ms floor leaves room for
// clock granularity.
TEST_F(BootSimTest, SlowEraseDelaysTheAcknowledge) {
  Start();
  BootSimFaults faults;
  faults.EraseDelayMs = 300;
  sim_->SetFaults(faults);
  ASSERT_TRUE(line_->Sync());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(line_->MassErase(true));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
}

// Each read sends 9 bytes (command 2, address 5, count 2) and gets 259 back (three ACKs and 256
// data). The sync comes before the first Traffic snapshot, so it is not counted.
TEST_F(BootSimTest, PacingHoldsBytesToTheLineRate) {
  BootSimOptions options;  // paced at 115200 baud
  Start(options);
  ASSERT_TRUE(line_->Sync());
  const auto before = sim_->Traffic();
  const auto start = std::chrono::steady_clock::now();
  constexpr int kReads = 4;
  for (int i = 0; i < kReads; ++i)
    ASSERT_EQ(line_->Read(kFlashBase, kBlockBytes).size(), kBlockBytes);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The simulator counts a paced write once it has gone out, which can be a moment after the
  // host has read its last byte.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  auto after = sim_->Traffic();
  while (after.BytesToHost - before.BytesToHost < kReads * (3u + kBlockBytes) &&
         std::chrono::steady_clock::now() < settled) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    after = sim_->Traffic();
  }
  // The least time at 115200 baud, at 12 bits per host byte and 11 per answer byte, is (36 * 12 +
  // 1036 * 11) / 115200, about 0.103 s. So the run must take at least about 0.098 s and under
  // about 0.308 s.
  const double floor = (static_cast<double>(after.BytesFromHost - before.BytesFromHost) * 12 +
                        static_cast<double>(after.BytesToHost - before.BytesToHost) * 11) /
                       115200.0;
  EXPECT_EQ(after.BytesFromHost - before.BytesFromHost, kReads * 9u);
  EXPECT_EQ(after.BytesToHost - before.BytesToHost, kReads * (3u + kBlockBytes));
  EXPECT_GE(seconds, floor * 0.95);
  EXPECT_LT(seconds, floor * 3);
}

TEST_F(BootSimTest, FlashSavesAndLoadsAsARawFile) {
  Start();
  // SetFlash takes an offset into flash, yet SaveFlash writes the whole default flash. The second
  // simulator is never started: loading needs no device.
  sim_->SetFlash(0x100, Pattern(300, 9));
  const auto file = std::filesystem::temp_directory_path() / "trivane_bootsim_flash.bin";
  ASSERT_TRUE(sim_->SaveFlash(file));
  EXPECT_EQ(std::filesystem::file_size(file), kDefaultFlashSize);
  BootSimulator other(NoPacing());
  ASSERT_TRUE(other.LoadFlash(file));
  EXPECT_EQ(other.Flash(), sim_->Flash());
  EXPECT_FALSE(other.LoadFlash(file.string() + ".missing"));
  std::filesystem::remove(file);
}

TEST(BootSimLifecycle, StopsCleanlyAndRestarts) {
  BootSimulator sim;
  EXPECT_TRUE(sim.SlavePath().empty());
  ASSERT_TRUE(sim.Start());
  EXPECT_FALSE(sim.SlavePath().empty());
  {
    BootLine line(sim.SlavePath());
    EXPECT_TRUE(line.Sync());
  }
  {
    // A second client finds the line still usable after the first one closed.
    BootLine line(sim.SlavePath());
    line.Send({stm32::kSync});
    EXPECT_EQ(line.ReceiveByte(), kNack);  // still synchronised from the first client
  }
  sim.Stop();
  sim.Stop();
}

}  // namespace
}  // namespace trivane::bootsim
