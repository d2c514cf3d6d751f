// trivane-cli factory program against the bootloader simulator, the controller simulator and,
// for the cases that record a unit, the throwaway production database.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cli/cli_run.h"
#include "support/factory_bench.h"
#include "support/loopback.h"

namespace trivane {
namespace {

using testing::CliResult;
using testing::RunCliIn;

// Runs the trivane-cli factory program command as a separate process against a simulated F101
// bootloader chip and a simulated controller, both started fresh in SetUp for every test. The
// tests check the exit status, standard output, the last line of standard error and what landed in
// the simulated flash. Program builds the shared command line (chip device, realization, subtype
// M2Q, language PL, no prompt, controller address), so tests vary only the database options and
// extras. ClosedDb aims the database at testing::ClosedPort(). A parameterised suite pairs three
// failure setups with their exit statuses and final error lines, and one test needs a real test
// database and skips without one.
std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  // Trailing newlines are stripped first so the empty segment after the final newline is not
  // returned; with no newline left, rfind gives npos and npos + 1 wraps to 0, returning the whole
  // text. Example: "a\nb\n\n" trims to "a\nb", rfind finds 1, result "b".
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

class CliFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    chip_ = testing::StartBootSim(testing::kProductF101);
    // A fatal assertion in SetUp keeps the test body from running, so bodies use chip_ and
    // controller_ without checking them.
    ASSERT_TRUE(chip_);
    controller_ = testing::StartSimulator();
    ASSERT_TRUE(controller_);
  }

  CliResult Program(const std::string& db, const std::string& extra,
                    const std::string& realization = "KVAC") {
    // The extras go last on the line; the realization defaults to KVAC.
    return RunCliIn(dir_, "factory program " + db + " -D " + chip_->SlavePath() +
                              " --realization " + realization +
                              " --subtype M2Q --lang PL --no-prompt -H 127.0.0.1:" +
                              std::to_string(controller_->Port()) + " " + extra);
  }

  static std::string ClosedDb() {
    return "--db-host 127.0.0.1 --db-port " + std::to_string(testing::ClosedPort());
  }

  testing::ScratchDir dir_;
  std::unique_ptr<bootsim::BootSimulator> chip_;
  std::unique_ptr<sim::SimController> controller_;
};

TEST_F(CliFactory, RefreshedF101UnitIsProgrammedAndSentWithoutRecord) {
  // The database is never asked: a refreshed unit is not recorded.
  const CliResult r = Program(ClosedDb(), "--serial N0123WIX");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "serial=N0123WIX\nmac=02-4F-7C-00-00-7C\n");
  EXPECT_NE(r.err.find("Programowanie pamięci DataFlash ..."), std::string::npos);
  EXPECT_EQ(LastLine(r.err), "Programowanie OK.");
  const auto flash = chip_->Flash();
  // The eight serial characters are expected at bytes 0x1DFD8 + 32 up to 0x1DFD8 + 40 of the
  // chip's flash.
  EXPECT_EQ(std::string(flash.begin() + 0x1DFD8 + 32, flash.begin() + 0x1DFD8 + 40), "N0123WIX");
  // The controller's flash area is expected to hold 0x80000 bytes after the run.
  EXPECT_EQ(controller_->FlashArea().size(), 0x80000u);
}

// One failure setup: Extra is appended to the command, ChipRefusesGet makes the chip refuse a
// command, ControllerGone adds a controller address nothing answers on, and Status and LastError
// are the expected exit status and final standard-error line.
struct FailureCase {
  std::string Extra;
  bool ChipRefusesGet;
  bool ControllerGone;
  int Status;
  std::string LastError;
};

class CliFactoryFailure : public CliFactory, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliFactoryFailure, ExitStatusTellsWhatFailed) {
  const FailureCase& c = GetParam();
  if (c.ChipRefusesGet) {
    bootsim::BootSimFaults faults;
    // The chip refuses the command with code 0x00; the case that sets this expects exit 7.
    faults.NackCommand = 0x00;
    chip_->SetFaults(faults);
  }
  std::string extra = c.Extra;
  if (c.ControllerGone) extra += " -H 127.0.0.1:" + std::to_string(testing::ClosedPort());
  // The line is built here rather than by Program so that no -H appears unless ControllerGone adds
  // one; the subtype here is M1Q.
  const CliResult r = RunCliIn(dir_, "factory program " + ClosedDb() + " -D " + chip_->SlavePath() +
                                         " --realization KVAC --subtype M1Q --lang PL "
                                         "--no-prompt " +
                                         extra);
  EXPECT_EQ(r.status, c.Status) << r.err;
  EXPECT_EQ(LastLine(r.err), c.LastError);
}

// The first case gives no --serial and expects 6 with the database error; the other two give
// --serial and expect 7 for the chip fault and 2 for the missing controller.
INSTANTIATE_TEST_SUITE_P(
    Factory, CliFactoryFailure,
    ::testing::Values(FailureCase{"", false, false, 6, "Błąd: brak połączenia z bazą danych."},
                      FailureCase{"--serial N0123WIX", true, false, 7,
                                  "Błąd: nie można pobrać zestawu komend bootloader-a."},
                      FailureCase{"--serial N0123WIX", false, true, 2,
                                  "Błąd: trivane nie odpowiada."}));

TEST_F(CliFactory, PreparedUnitIsRecorded) {
  const auto db = testing::RequiredTestDb();
  if (!db) GTEST_SKIP() << testing::kNoTestDb;
  testing::RawDb raw;
  ASSERT_TRUE(raw.Open(*db)) << raw.Error();
  // Emptying the table means the single row afterwards can only be the one this run wrote.
  ASSERT_TRUE(raw.Execute("TRUNCATE TABLE trivane"));
  // No --serial is given, so the serial is not known in advance; it is taken from the stored row
  // and must match standard output.
  const CliResult r = Program("--db-host " + db->Host + " --db-port " + std::to_string(db->Port) +
                                  " --db-password " + db->Password,
                              "", "KVAD");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LastLine(r.err), "GOTOWE !!!");
  const auto rows =
      raw.Rows("SELECT serial, mac, lang, realization, subtype, version FROM trivane");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(r.out, "serial=" + rows[0][0] + "\nmac=02-4F-7C-00-00-02\n");
  // The serial column is compared with itself; every other column has a fixed expected value.
  EXPECT_EQ(rows[0], (std::vector<std::string>{rows[0][0], "02-4F-7C-00-00-02", "PL", "KVAD", "M2Q",
                                               "V4.1.2d"}));
}

TEST_F(CliFactory, UnknownRealizationIsAUsageError) {
  // An unknown realization gives exit 1.
  EXPECT_EQ(Program(ClosedDb(), "", "KVXX").status, 1);
}

}  // namespace
}  // namespace trivane
