// The bootloader client against the simulated chip on a pseudo-terminal (unpaced): the whole
// programming run per chip and its failures, the erase page lists, refused lengths and a rerun
// without a power cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bootsim/boot_simulator.h"
#include "factory/stm32_bootloader.h"

namespace trivane {
namespace {

using bootsim::BootSimFaults;
using bootsim::BootSimOptions;
using bootsim::BootSimulator;

// Start of the loader's program window and of the simulated flash: sim_->Flash()[i] is the byte at
// kBase + i.
constexpr std::uint32_t kBase = 0x08000000;

// One report from the loader's info callback. An empty text marks a progress-bar step.
struct Message {
  std::uint8_t progress;
  std::string text;
};

class BootLoaderTest : public ::testing::Test {
 protected:
  // Each call builds a new simulator and opens the fixture's loader on its pty. Pacing is off so
  // the run is not slowed.
  void StartChip(std::uint16_t productId, bool extendedErase, bool protectedAtStart = false) {
    BootSimOptions options;
    options.ProductId = productId;
    options.ExtendedErase = extendedErase;
    options.ReadoutProtected = protectedAtStart;
    options.Pacing = false;
    sim_ = std::make_unique<BootSimulator>(options);
    ASSERT_TRUE(sim_->Start());
    ASSERT_TRUE(boot_->OpenDevice(sim_->SlavePath()));
  }
  void FillImage(std::uint32_t size) {
    // The i >> 8 term makes each 256-byte block differ from the one before, because i * 31 alone
    // repeats every 256 bytes. For example, offset 0x101 gives 0x1F1F + 1, stored as 0x20. A block
    // written at the wrong address therefore fails the compare.
    for (std::uint32_t i = 0; i < size; ++i)
      boot_->WriteByte(kBase + i, static_cast<std::uint8_t>(i * 31 + (i >> 8)));
  }
  bool Program(std::uint32_t size, bool readProtect = false, bool go = false) {
    // Programs size bytes from kBase without option bytes (the false, 0, 0 and the two null
    // pointers). When go is set, it starts the program at kBase.
    return boot_->CpuProgram(kBase, size, false, 0, 0, nullptr, nullptr, readProtect, go, kBase);
  }
  bool Said(const std::string& text) const {
    return std::any_of(messages_.begin(), messages_.end(),
                       [&](const Message& m) { return m.text == text; });
  }
  // Progress of the messages without text, as the bar sees them.
  std::vector<std::uint8_t> BarSteps() const {
    std::vector<std::uint8_t> steps;
    for (const Message& m : messages_)
      if (m.text.empty()) steps.push_back(m.progress);
    return steps;
  }
  void Connect() {
    // Memory commands are refused until both synchronisation and Get have succeeded, as
    // CommandsNeedPortSyncAndCommandSet checks.
    ASSERT_TRUE(boot_->SynchronizeDevice(false));
    ASSERT_TRUE(boot_->DeviceGet());
  }

  // Built through MakeLoader so that every report from the first command on lands in messages_.
  std::unique_ptr<TSTM32BootLoader> boot_ = MakeLoader();
  std::unique_ptr<BootSimulator> sim_;
  std::vector<Message> messages_;

 private:
  std::unique_ptr<TSTM32BootLoader> MakeLoader() {
    auto boot = std::make_unique<TSTM32BootLoader>();
    boot->SetOnSTM32Info([this](std::uint8_t progress, const std::string& text) {
      messages_.push_back({progress, text});
    });
    return boot;
  }
};

struct ChipCase {
  std::uint16_t productId;
  bool extendedErase;
  bool protectedAtStart;
  std::uint32_t size;
  const char* cpuMessage;
};

class CpuProgramTest : public BootLoaderTest, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(CpuProgramTest, ProgramsVerifiesAndReportsEveryStep) {
  const ChipCase& c = GetParam();
  StartChip(c.productId, c.extendedErase, c.protectedAtStart);
  FillImage(c.size);
  ASSERT_TRUE(Program(c.size)) << boot_->ErrorInfo();

  std::vector<std::string> texts;
  for (const Message& m : messages_)
    if (!m.text.empty()) texts.push_back(m.text);
  std::vector<std::string> expected = {"Procesor zsynchronizowany.",
                                       "Pobrano zestaw komend bootloader-a V3.1.", c.cpuMessage};
  // A chip that starts protected is unprotected and then synchronised again before the erase,
  // which adds three messages.
  if (c.protectedAtStart) {
    expected.insert(expected.end(),
                    {"Usuwanie blokady pamięci flash...", "Blokada pamięci flash usunięta.",
                     "Procesor zsynchronizowany."});
  }
  expected.insert(expected.end(), {"Kasowanie pamięci flash...", "Pamięć flash wykasowana.",
                                   "Programowanie...", "Programowanie poprawne.", "Weryfikacja...",
                                   "Weryfikacja poprawna.", "Programowanie zakończone poprawnie."});
  EXPECT_EQ(texts, expected);

  // 256-byte blocks, rounded up: 0x1F03 bytes give 32 blocks, the last holding 3 bytes.
  const std::uint32_t blocks = (c.size + 255) / 256;
  std::vector<std::uint8_t> steps;
  // Writing moves the bar through 0 to 49 and verifying through 50 to 99, one step per block at i
  // * 50 / blocks. With 32 blocks, block 5 gives 250 / 32 = 7 and then 57. The final message
  // carries 100.
  for (std::uint32_t i = 0; i < blocks; ++i) steps.push_back(std::uint8_t(i * 50 / blocks));
  for (std::uint32_t i = 0; i < blocks; ++i) steps.push_back(std::uint8_t(50 + i * 50 / blocks));
  EXPECT_EQ(BarSteps(), steps);
  EXPECT_EQ(messages_.back().progress, 100);

  const std::vector<std::uint8_t> flash = sim_->Flash();
  for (std::uint32_t i = 0; i < c.size; ++i)
    ASSERT_EQ(flash[i], boot_->ReadByte(kBase + i)) << "offset " << i;
  // A short last block is completed with erased bytes, never with bytes beyond the image.
  for (std::uint32_t i = c.size; i < blocks * 256; ++i) ASSERT_EQ(flash[i], 0xFF) << i;
}

// Product 0x0410 uses the plain erase and 0x0413 the extended one, each run unprotected and
// protected. 0x20000 bytes are 512 blocks, and 0x1F03 ends in a short block.
INSTANTIATE_TEST_SUITE_P(
    Chips, CpuProgramTest,
    ::testing::Values(ChipCase{0x0410, false, false, 0x2000, "Rozpoznano procesor: STM32F101."},
                      ChipCase{0x0410, false, true, 0x1F03, "Rozpoznano procesor: STM32F101."},
                      ChipCase{0x0413, true, false, 0x20000, "Rozpoznano procesor: STM32F405."},
                      ChipCase{0x0413, true, true, 0x2000, "Rozpoznano procesor: STM32F405."}));

TEST_F(BootLoaderTest, ProtectsAfterProgramming) {
  StartChip(0x0413, true);
  FillImage(0x400);
  ASSERT_TRUE(Program(0x400, true, false)) << boot_->ErrorInfo();
  EXPECT_TRUE(sim_->ReadoutProtected());
  EXPECT_TRUE(Said("Procesor zabezpieczony przed odczytem."));
}

TEST_F(BootLoaderTest, StartsTheProgramAfterProgramming) {
  StartChip(0x0410, false);
  FillImage(0x400);
  ASSERT_TRUE(Program(0x400, false, true)) << boot_->ErrorInfo();
  EXPECT_TRUE(Said("Uruchomiony program pod adresem 0x08000000."));
}

// An erase whose acknowledgement comes after the attempt was given up: the retry discards it,
// as read as its own command's ACK it would shift every later answer by one byte.
TEST_F(BootLoaderTest, LateEraseAnswerIsDiscardedBeforeTheRetry) {
  // Both erase forms run in turn. Clearing messages_ and closing the port on each pass lets the
  // second run start on a fresh simulator.
  for (const bool extendedErase : {false, true}) {
    SCOPED_TRACE(extendedErase ? "extended erase" : "erase");
    messages_.clear();
    StartChip(extendedErase ? 0x0413 : 0x0410, extendedErase);
    BootSimFaults faults;
    // One erase acknowledgement arrives only after the loader has given up on it, and the run must
    // still erase and verify.
    faults.LateAckErases = 1;
    sim_->SetFaults(faults);
    FillImage(0x400);
    EXPECT_TRUE(Program(0x400)) << boot_->ErrorInfo();
    EXPECT_TRUE(Said("Pamięć flash wykasowana."));
    EXPECT_TRUE(Said("Weryfikacja poprawna."));
    boot_->ClosePort();
  }
}

// Go leaves the bootloader: nothing more may be sent before the chip is synchronised again.
TEST_F(BootLoaderTest, GoEndsTheSynchronisation) {
  StartChip(0x0410, false);
  Connect();
  ASSERT_TRUE(boot_->DeviceGo(kBase));
  EXPECT_FALSE(boot_->IsSynchronized());
  std::uint8_t data[4] = {};
  // Host byte count before the refused read; an equal count afterwards proves nothing was sent.
  const auto sent = sim_->Traffic().BytesFromHost;
  EXPECT_FALSE(boot_->DeviceReadMemory(kBase, 4, data));
  EXPECT_EQ(sim_->Traffic().BytesFromHost, sent);
}

// A protected chip refuses Go, so the run names the start address it could not reach.
TEST_F(BootLoaderTest, GoAfterProtectionResynchronisesFirst) {
  StartChip(0x0413, true);
  FillImage(0x400);
  // Programming and protection succeed, but the run still fails because Go cannot be reached. The
  // resync message shows the loader synchronised again before trying Go.
  EXPECT_FALSE(Program(0x400, true, true));
  EXPECT_TRUE(Said("Ponowna synchronizacja procesora."));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: nie można uruchomić programu pod adresem 0x08000000.");
}

// The expected error must also be the text of the last report, together with the progress shown at
// that moment.
struct FaultCase {
  const char* name;
  std::uint16_t productId;
  BootSimFaults faults;
  std::string error;
  std::uint8_t progress;
};

class CpuProgramFaultTest : public BootLoaderTest,
                            public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CpuProgramFaultTest, StopsWithTheStepsMessage) {
  const FaultCase& c = GetParam();
  // Every fault case uses extended erase, and its 0x1000 bytes are 16 blocks.
  StartChip(c.productId, true);
  sim_->SetFaults(c.faults);
  FillImage(0x1000);
  EXPECT_FALSE(Program(0x1000));
  EXPECT_EQ(boot_->ErrorInfo(), c.error);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back().text, c.error);
  EXPECT_EQ(messages_.back().progress, c.progress);
}

// Block 3 starts at offset 0x300, so the error names 0x08000300 and the bar stopped at 3 * 50 / 16
// = 9.
BootSimFaults NackBlock3() {
  BootSimFaults f;
  f.NackWriteAddress = kBase + 3 * 256;
  return f;
}
// The bad byte lies 17 bytes into block 5 (0x08000511), yet the error names the block start
// 0x08000500. Progress is 50 + 5 * 50 / 16 = 65.
BootSimFaults CorruptBlock5() {
  BootSimFaults f;
  f.CorruptReadAddress = kBase + 5 * 256 + 17;
  return f;
}
// Every command with code 0x44 is refused; the case expects the erase failure at progress 0.
BootSimFaults NackErase() {
  BootSimFaults f;
  f.NackCommand = 0x44;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CpuProgramFaultTest,
    ::testing::Values(FaultCase{"unknown chip",
                                0x0411,
                                {},
                                "Błąd: nie można rozpoznać typu procesora lub procesor nieznany.",
                                0},
                      FaultCase{"nack on block 3", 0x0413, NackBlock3(),
                                "Błąd programowania pod adresem 0x08000300.", 3 * 50 / 16},
                      FaultCase{"verify difference", 0x0413, CorruptBlock5(),
                                "Błąd weryfikacji pod adresem 0x08000500.", 50 + 5 * 50 / 16},
                      FaultCase{"erase refused", 0x0413, NackErase(),
                                "Błąd: nie można wykasować pamięci flash procesora.", 0}));

TEST_F(BootLoaderTest, RangeAndPortAreCheckedFirst) {
  // A new loader with no port: both out-of-range calls fail on the range, and only the in-range
  // call reaches the port check, so the range is checked first.
  auto boot = std::make_unique<TSTM32BootLoader>();
  EXPECT_FALSE(boot->CpuProgram(kBase - 256, 256, false, 0, 0, nullptr, nullptr, false, false, 0));
  EXPECT_EQ(boot->ErrorInfo(), "Błąd: adres programu z poza zakresu bufora.");
  // 0x087FFF00 + 0x200 ends 0x100 bytes past the window's end at 0x08800000.
  EXPECT_FALSE(boot->CpuProgram(0x087FFF00, 0x200, false, 0, 0, nullptr, nullptr, false, false, 0));
  EXPECT_EQ(boot->ErrorInfo(), "Błąd: adres programu z poza zakresu bufora.");
  EXPECT_FALSE(boot->CpuProgram(kBase, 256, false, 0, 0, nullptr, nullptr, false, false, 0));
  EXPECT_EQ(boot->ErrorInfo(), "Błąd: port programatora jest niedostępny.");
}

TEST_F(BootLoaderTest, TenUnansweredSyncsMeanNoChip) {
  StartChip(0x0413, true);
  BootSimFaults f;
  // The chip ignores the first ten sync bytes. A count of 10 from the host shows the run sends one
  // byte per attempt and stops after ten.
  f.SilentSyncs = 10;
  sim_->SetFaults(f);
  EXPECT_FALSE(Program(256));
  EXPECT_EQ(boot_->ErrorInfo(), "Błąd: procesor nie odpowiada.");
  EXPECT_EQ(sim_->Traffic().BytesFromHost, 10u);
  EXPECT_TRUE(boot_->SynchronizeDevice(false));  // the eleventh byte is answered
}

// The bootloader of a chip that an earlier run left synchronised refuses 0x7F as a command;
// a new run must still get through without a power cycle.
TEST_F(BootLoaderTest, RerunOnAnAlreadySynchronisedChip) {
  StartChip(0x0413, true);
  // The first loader leaves the chip synchronised with its command set read. A second loader must
  // sync and read the ID on the same simulator.
  Connect();
  boot_->ClosePort();
  auto again = std::make_unique<TSTM32BootLoader>();
  ASSERT_TRUE(again->OpenDevice(sim_->SlavePath()));
  ASSERT_TRUE(again->SynchronizeDevice(false));
  ASSERT_TRUE(again->DeviceGet());
  EXPECT_EQ(again->DeviceGetID(), "STM32F405");
  EXPECT_EQ(again->ProductId(), 0x0413);
}

TEST_F(BootLoaderTest, CommandsNeedPortSyncAndCommandSet) {
  std::uint8_t data[4] = {};
  // No port is open yet, so synchronising and Get fail.
  EXPECT_FALSE(boot_->DeviceSync());
  EXPECT_FALSE(boot_->SynchronizeDevice(true));
  EXPECT_FALSE(boot_->DeviceGet());
  StartChip(0x0413, true);
  EXPECT_FALSE(boot_->DeviceGet());  // not synchronised
  ASSERT_TRUE(boot_->SynchronizeDevice(false));
  EXPECT_FALSE(boot_->DeviceReadMemory(kBase, 4, data));  // no command set yet
  EXPECT_EQ(boot_->DeviceGetID(), "");
  // Only the one sync byte went out: the refused read and the ID query sent nothing.
  EXPECT_EQ(sim_->Traffic().BytesFromHost, 1u);
}

TEST_F(BootLoaderTest, LengthsOutsideOneBlockAreRefusedUnsent) {
  StartChip(0x0413, true);
  Connect();
  const std::uint64_t before = sim_->Traffic().BytesFromHost;
  std::vector<std::uint8_t> data(300, 0);
  // Lengths of 0 and 257 and an erase of zero pages must all fail without sending a byte. 256, one
  // full block, is accepted.
  EXPECT_FALSE(boot_->DeviceReadMemory(kBase, 0, data.data()));
  EXPECT_FALSE(boot_->DeviceReadMemory(kBase, 257, data.data()));
  EXPECT_FALSE(boot_->DeviceWriteMemory(kBase, 0, data.data()));
  EXPECT_FALSE(boot_->DeviceWriteMemory(kBase, 257, data.data()));
  EXPECT_FALSE(boot_->DeviceErase(false, false, false, 0, 0));
  EXPECT_EQ(sim_->Traffic().BytesFromHost, before);
  EXPECT_TRUE(boot_->DeviceReadMemory(kBase, 256, data.data()));
}

class PageEraseTest : public BootLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PageEraseTest, ErasesExactlyTheListedPages) {
  // Product 0x0410 has 1 KiB pages, and the parameter chooses the erase form.
  StartChip(0x0410, GetParam());  // 1 KiB pages
  // Flash is zeroed first so that erased pages stand out as 0xFF.
  sim_->SetFlash(0, std::vector<std::uint8_t>(8 * 1024, 0x00));
  Connect();
  // First page 2 with count 3 erases pages 2, 3 and 4, which are checked at their first and last
  // bytes.
  ASSERT_TRUE(boot_->DeviceErase(false, false, false, 2, 3));
  const std::vector<std::uint8_t> flash = sim_->Flash();
  for (std::uint32_t page = 0; page < 8; ++page) {
    const std::uint8_t want = page >= 2 && page <= 4 ? 0xFF : 0x00;
    EXPECT_EQ(flash[page * 1024], want) << page;
    EXPECT_EQ(flash[page * 1024 + 1023], want) << page;
  }
  // With the first flag set, page 0, which was outside the earlier list, is erased too.
  ASSERT_TRUE(boot_->DeviceErase(true, false, false, 0, 0));
  EXPECT_EQ(sim_->Flash()[0], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(EraseForms, PageEraseTest, ::testing::Bool());

class OptionBytesTest : public BootLoaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OptionBytesTest, WritesOnlyWhenTheReadBackDiffers) {
  // When false, the wanted option bytes equal the chip's, so the programming report must not
  // appear while the verify report still does.
  const bool needsWrite = GetParam();
  StartChip(0x0413, true);
  const auto current = sim_->OptionBytes();
  auto wanted = current;
  if (needsWrite) wanted[0] = 0xCC;
  FillImage(256);
  // The option arguments are the enable flag, OptionBase and 16 bytes, with the same array passed
  // for both pointers.
  ASSERT_TRUE(boot_->CpuProgram(kBase, 256, true, sim_->OptionBase(), 16, wanted.data(),
                                wanted.data(), false, false, 0))
      << boot_->ErrorInfo();
  EXPECT_EQ(Said("Bity opcji zaprogramowane."), needsWrite);
  EXPECT_TRUE(Said("Bity opcji zweryfikowane."));
  EXPECT_EQ(sim_->OptionBytes(), wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionBytesTest, ::testing::Bool());

}  // namespace
}  // namespace trivane
