// The factory run against the throwaway production database, the bootloader simulator and the
// controller simulator; skipped when no database is running.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "factory/stm32_bootloader.h"
#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/presets.h"
#include "link/utf16.h"
#include "support/factory_bench.h"
#include "support/loopback.h"
#include "workflow/factory_run.h"

namespace trivane {
namespace {

using testing::RawDb;
using Clock = std::chrono::steady_clock;

// Bounds the data flash phase's polling loop.
constexpr auto kNetworkDeadline = std::chrono::seconds(60);
// At subtracts this base to turn a flash address into an offset within the board's flash.
constexpr std::uint32_t kFlashBase = 0x08000000;

class FactoryBench : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto settings = testing::RequiredTestDb();
    // Without a test database every test in the suite is skipped, not failed.
    if (!settings) GTEST_SKIP() << testing::kNoTestDb;
    db_ = *settings;
    ASSERT_TRUE(raw_.Open(db_)) << raw_.Error();
    // Each test starts from an empty unit table, so serial and MAC numbering always start from the
    // same point.
    ASSERT_TRUE(raw_.Execute("TRUNCATE TABLE trivane")) << raw_.Error();
  }

  TFactoryFace Face() {
    // The face keeps every status text in order, and only the latest progress and maximum.
    return {.Status = [this](std::u16string_view text) { said_.emplace_back(text); },
            .Progress = [this](std::int32_t value) { progress_ = value; },
            .Maximum = [this](std::int32_t value) { maximum_ = value; }};
  }

  std::vector<std::vector<std::string>> Units() {
    return raw_.Rows(
        "SELECT serial, mac, lang, realization, subtype, version, "
        "ABS(TIMESTAMPDIFF(SECOND, data_produkcji, NOW())) < 300 FROM trivane");
  }

  TDbSettings db_;
  RawDb raw_;
  std::vector<std::u16string> said_;
  std::int32_t progress_ = -1;
  std::int32_t maximum_ = -1;
};

struct PrepareCase {
  // The last serial in the table before Prepare; an empty string inserts nothing.
  std::string Last;  // empty: an empty table
  std::u16string Number;
  std::u16string MacEnd;
  bool Refused = false;
};

class FactoryPrepare : public FactoryBench, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(FactoryPrepare, NextUnitFromTheLastRecorded) {
  const PrepareCase& c = GetParam();
  if (!c.Last.empty()) {
    ASSERT_TRUE(raw_.InsertSerial(c.Last)) << raw_.Error();
  }
  TFactoryRun run(Face());
  const TDate today{2026, 12, 13};
  // The first status line must say that the database is connected, whatever Prepare decides.
  const auto prepared = run.Prepare(db_, today);
  ASSERT_GE(said_.size(), 1u);
  EXPECT_EQ(said_.front(), kMsgDbConnected);
  if (c.Refused) {
    EXPECT_EQ(prepared, TFactoryRun::TPrepared::Refused);
    EXPECT_TRUE(run.Serial().empty());
    EXPECT_FALSE(run.Record());
    return;
  }
  ASSERT_EQ(prepared, TFactoryRun::TPrepared::Ready);
  EXPECT_EQ(run.Serial(), u"W" + c.Number + u"GDX");
  EXPECT_EQ(run.Mac(), u"02-4F-7C-00-" + c.MacEnd);
  EXPECT_TRUE(run.Record());
  EXPECT_EQ(progress_, 0);
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryPrepare,
                         ::testing::Values(PrepareCase{"", u"0001", u"00-02"},
                                           PrepareCase{"NABCDWIX", u"0000", u"00-01"},
                                           PrepareCase{"N0123WIX", u"0124", u"00-7D"},
                                           PrepareCase{"N9999WIX", u"", u"", true}));

// Bytes of a board's flash at a flash address.
std::vector<std::uint8_t> At(const std::vector<std::uint8_t>& flash, std::uint32_t addr,
                             std::size_t size) {
  const std::size_t offset = addr - kFlashBase;
  return {flash.begin() + static_cast<std::ptrdiff_t>(offset),
          flash.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// The text's characters turned into bytes, for comparing with flash contents.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST_F(FactoryBench, F101UnitIsProgrammedCompletedOverTheNetworkAndRecorded) {
  auto chip = testing::StartBootSim(testing::kProductF101);
  ASSERT_TRUE(chip);
  auto controller = testing::StartSimulator();
  ASSERT_TRUE(controller);

  TFactoryRun run(Face());
  ASSERT_EQ(run.Prepare(db_, Today()), TFactoryRun::TPrepared::Ready);
  // The serial is the prefix letter, four digits and three letters, eight characters in all.
  const std::string serial = Utf16ToUtf8(run.Serial());
  EXPECT_EQ(serial.substr(1, 4), "0001");
  const TFactoryChoice choice{u"PL", u"KVAD", u"M2Q"};
  EXPECT_TRUE(run.ListCheck(choice));

  TFlashImages images(EmbeddedResources());
  TSTM32BootLoader boot;
  ASSERT_TRUE(run.Personalise(images, choice, boot));
  EXPECT_EQ(maximum_, kFactoryMaxF101);
  // Bootloader progress is passed to the run, which is how the progress reaches 1000 by the end of
  // programming.
  boot.SetOnSTM32Info([this, &run](std::uint8_t p, const std::string&) { run.BootProgress(p); });
  ASSERT_TRUE(boot.OpenDevice(chip->SlavePath()));
  ASSERT_TRUE(TFactoryRun::ProgramChip(boot, TFactoryBoard::F101)) << boot.ErrorInfo();
  boot.ClosePort();
  EXPECT_EQ(progress_, 1000);

  const auto flash = chip->Flash();
  const std::vector<std::uint8_t> mac = {0x02, 0x4F, 0x7C, 0x00, 0x00, 0x02};
  // The 40-byte block holds the MAC in its first 6 bytes, and in its last 24 a 16-byte text plus
  // the 8-character serial.
  const auto block = At(flash, 0x0801DFD8, 40);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 6), mac);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 16, block.end()),
            Bytes(std::string("M2Q\0\0\0PLKVAD\0\0\0\0", 16) + serial));
  // The MAC is written a second time at 0x0801E014.
  EXPECT_EQ(At(flash, 0x0801E014, 6), mac);
  // The rest of the programmed 128 KiB is the assembled image.
  const auto image = images.Buf_STM();
  // Everything before the personal block, 0x1DFD8 bytes up to 0x0801DFD8, must be the image
  // unchanged.
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x1DFD8, flash.begin()));
  EXPECT_TRUE(chip->ReadoutProtected());
  // Nothing is recorded yet: a unit is only registered by Finish.
  EXPECT_TRUE(Units().empty());

  TCommTask engine(testing::QuickTimeouts());
  const auto flow = run.DataFlashPhase(images);
  const TConnection c{testing::kLoopbackHost, controller->Port(), kPresetPassword, true};
  // The data flash phase runs as an ordinary network workflow against the simulated controller,
  // with the preset password.
  TWorkflowReport report = flow->Start(engine, [c] { return c; });
  EXPECT_EQ(report.Messages.front(), kMsgDataFlash);
  const auto deadline = Clock::now() + kNetworkDeadline;
  while (!report.Ended() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    report = flow->Poll();
    if (report.Progress) {
      // Progress in this phase starts at kDataFlashBase, above the bootloader's part of the bar.
      EXPECT_GE(*report.Progress, kDataFlashBase);
    }
  }
  ASSERT_EQ(report.What, TWorkflowReport::State::Succeeded);
  const auto area = controller->FlashArea();
  // The controller's flash area must end up byte for byte equal to the database image.
  ASSERT_EQ(area.size(), images.Buf_DB().size());
  EXPECT_TRUE(std::equal(area.begin(), area.end(), images.Buf_DB().begin()));

  EXPECT_TRUE(run.Finish(db_, choice));
  EXPECT_EQ(progress_, kFactoryMaxF101);
  ASSERT_GE(said_.size(), 3u);
  // Finish says in turn that the unit is programmed, that it is being registered and that it is
  // done.
  EXPECT_EQ(said_[said_.size() - 3], kMsgProgrammed);
  EXPECT_EQ(said_[said_.size() - 2], kMsgRegistering);
  EXPECT_EQ(said_.back(), kMsgDone);
  const auto units = Units();
  ASSERT_EQ(units.size(), 1u);
  // The final column is "1": the production time was set to the current time.
  EXPECT_EQ(units[0], (std::vector<std::string>{serial, "02-4F-7C-00-00-02", "PL", "KVAD", "M2Q",
                                                "V4.1.2d", "1"}));
}

TEST_F(FactoryBench, F405UnitGetsItsOptionBytesAndIsRecordedAtOnce) {
  auto chip = testing::StartBootSim(testing::kProductF405);
  ASSERT_TRUE(chip);
  TFactoryRun run(Face());
  ASSERT_EQ(run.Prepare(db_, Today()), TFactoryRun::TPrepared::Ready);
  const TFactoryChoice choice{u"PL", u"KVBC", u"M3Q"};
  TFlashImages images(EmbeddedResources());
  TSTM32BootLoader boot;
  ASSERT_TRUE(run.Personalise(images, choice, boot));
  EXPECT_EQ(maximum_, kFactoryMaxF405);

  std::array<std::uint8_t, 16> written{};
  // The callback is called on each bootloader status line; only the option-bytes message is acted
  // on.
  boot.SetOnSTM32Info([&](std::uint8_t, const std::string& text) {
    // A real chip reads its reserved option bits back as cOptionRdBytes shows; the simulator
    // keeps what was written, so the test plays the chip's part after recording the write.
    if (text == "Bity opcji zaprogramowane.") {
      written = chip->OptionBytes();
      std::array<std::uint8_t, 16> readBack{};
      std::copy(std::begin(cOptionRdBytes), std::end(cOptionRdBytes), readBack.begin());
      chip->SetOptionBytes(readBack);
    }
  });
  ASSERT_TRUE(boot.OpenDevice(chip->SlavePath()));
  ASSERT_TRUE(TFactoryRun::ProgramChip(boot, TFactoryBoard::F405)) << boot.ErrorInfo();
  boot.ClosePort();
  // What the run wrote must be the write pattern, even though the chip then reads back another
  // one.
  EXPECT_TRUE(std::equal(written.begin(), written.end(), std::begin(cOptionWrBytes)));
  const auto flash = chip->Flash();
  // The F405's two MAC copies lie at other addresses than the F101's.
  EXPECT_EQ(At(flash, 0x08003FD8, 6), (std::vector<std::uint8_t>{0x02, 0x4F, 0x7C, 0, 0, 0x02}));
  EXPECT_EQ(At(flash, 0x08010014, 6), (std::vector<std::uint8_t>{0x02, 0x4F, 0x7C, 0, 0, 0x02}));

  // No network phase: the final step follows the bootloader.
  EXPECT_TRUE(run.Finish(db_, choice));
  EXPECT_EQ(progress_, kFactoryMaxF405);
  EXPECT_EQ(said_.back(), kMsgDone);
  const auto units = Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0][3], "KVBC");
  EXPECT_EQ(units[0][4], "M3Q");
}

TEST_F(FactoryBench, RegistrationFailureIsNeverReportedDone) {
  TFactoryRun run(Face());
  ASSERT_EQ(run.Prepare(db_, Today()), TFactoryRun::TPrepared::Ready);
  const TFactoryChoice choice{u"PL", u"KVAC", u"M1Q"};
  TDbSettings gone = db_;
  // A closed port makes the connection fail, which is reported as not registered.
  gone.Port = testing::ClosedPort();
  EXPECT_FALSE(run.Finish(gone, choice));
  EXPECT_EQ(said_.back(), kMsgNotRegistered);
  // A statement the server refuses (here: a table that is gone) is reported the same way.
  ASSERT_TRUE(raw_.Execute("RENAME TABLE trivane TO trivane_away")) << raw_.Error();
  said_.clear();
  // The table is renamed back at once, so Units can read it below.
  EXPECT_FALSE(run.Finish(db_, choice));
  ASSERT_TRUE(raw_.Execute("RENAME TABLE trivane_away TO trivane")) << raw_.Error();
  EXPECT_EQ(said_.back(), kMsgNotRegistered);
  // Neither failure left a unit row behind.
  EXPECT_TRUE(Units().empty());
}

TEST_F(FactoryBench, RefreshedUnitIsNotRecorded) {
  TFactoryRun run(Face());
  // A refreshed unit keeps its existing serial and is not registered again: Finish reports it as
  // programmed and writes no row.
  run.Refresh(u"N0123WIX");
  EXPECT_TRUE(run.Finish(db_, {u"PL", u"KVAC", u"M1Q"}));
  EXPECT_EQ(said_.back(), kMsgProgrammed);
  EXPECT_TRUE(Units().empty());
}

}  // namespace
}  // namespace trivane
