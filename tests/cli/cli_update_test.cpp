// trivane-cli update, run as a separate process against simulated controllers that restart
// after the update command.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "cli/cli_run.h"
#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/frame.h"
#include "link/utf16.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_images.h"

namespace trivane::testing {
namespace {

// Each test calls Start for one simulator, then runs the CLI update command with the scratch
// directory as its working folder; sim_ and dir_ live for the whole test.
class CliUpdate : public ::testing::Test {
 protected:
  // The simulator reports version before the update and versionAfterUpdate after its restart. It
  // restarts after 50 ms, within the 100 ms that Update passes as --restart-wait.
  void Start(const std::string& realization, const std::string& version = "V4.1.0") {
    sim::SimOptions options;
    options.realization = realization;
    options.version = version;
    options.switchLetter = 'e';
    options.restartMs = 50;
    options.versionAfterUpdate = "V4.1.2";
    sim_ = StartSimulator(options);
    ASSERT_NE(sim_, nullptr);
  }
  // Runs in the scratch directory, which is the command's work folder.
  CliResult Update(const std::string& options, std::uint16_t port) {
    // The port is a parameter so that a test can aim the same command at ClosedPort().
    return RunCliIn(dir_, "update -H 127.0.0.1 -p " + std::to_string(port) +
                              " -P 1234 --restart-wait 100 " + options);
  }

  ScratchDir dir_;
  std::unique_ptr<sim::SimController> sim_;
};

// The progress messages go to err and out stays empty. After the restart the resources are sent
// again, so the flash area must match a buffer built from the embedded resources.
TEST_F(CliUpdate, KvbUpdateSendsTheFirmwareThenTheResourcesAfterTheRestart) {
  Start("KVBC");
  const CliResult r = Update("", sim_->Port());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "TriVane \"KVB\" jest gotowy do aktualizacji.\n"
            "Aktualizowanie trivane-a ...\n"
            "Aktualizowanie OK.\n"
            "Restart trivane-a ...\n"
            "Przywracanie zasobów trivane-a ...\n"
            "Aktualizacja zakończona.\n");
  EXPECT_EQ(sim_->UpdateStarts(), 1u);
  // The controller's area holds the web resources, as assembled without a user list.
  TFlashImages expected(EmbeddedResources());
  // freeFlash is an output of the prepare call; its value is not checked here.
  std::int32_t freeFlash = 0;
  ASSERT_TRUE(expected.Buf_STM_Buf_DB_Prepare(u"F405", false, std::nullopt, freeFlash, {}));
  const std::vector<std::uint8_t> area = sim_->FlashArea();
  // The sizes are compared first, so memcmp reads only within both buffers.
  ASSERT_EQ(area.size(), expected.Buf_DB().size());
  EXPECT_EQ(std::memcmp(area.data(), expected.Buf_DB().data(), area.size()), 0);
}

// Three kinds of failure: a KVAC at V4.0.0 is refused with status 5 before any PageWrite, a closed
// port gives 2, and an unknown option gives 1.
TEST_F(CliUpdate, ExitStatusTellsARefusalFromAControllerThatDoesNotAnswer) {
  Start("KVAC", "V4.0.0");
  CliResult r = Update("", sim_->Port());
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err, "Aktualizacja możliwa tylko z wersji \"V4.0.1\".\n");
  EXPECT_EQ(sim_->RequestCount(Code(Cmd::PageWrite)), 0u);

  r = Update("", ClosedPort());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Błąd: trivane nie odpowiada.\n");

  r = RunCliIn(dir_, "update --no-such-option");
  EXPECT_EQ(r.status, 1);
}

TEST_F(CliUpdate, AKvaConfigurationThatDoesNotCodeEndsWithFourBeforeAnythingIsWritten) {
  Start("KVAC");
  auto images = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*images);
  const std::string sample =
      ReadFileBytes(std::string(TRIVANE_CODER_DATA_DIR) + "/kva_sample.tvnx");
  ASSERT_TRUE(CodeSettings(*images, TEdition::KVA, Utf8ToUtf16(sample), TCodeMode::Fresh));
  // A used circuit whose logic nibble is not AND, OR or XOR decodes without logic, and the text
  // then does not code.
  for (auto& p : images->TrivaneKVAConfig.D_CirParam)
    p = static_cast<std::uint8_t>((p & 0xF0) | 0x03);
  ASSERT_TRUE(sim_->SetKVAConfigImage(ImageBytes(images->TrivaneKVAConfig)));
  // The --backup read decodes the altered image, and its text then fails to code. The run ends
  // with status 4, the error after an earlier line, and no PageWrite request.
  const CliResult r = Update("--backup " + (dir_ / "kopie"), sim_->Port());
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.rfind("\nBłąd konfiguracji:"), std::string::npos) << r.err;
  EXPECT_EQ(sim_->RequestCount(Code(Cmd::PageWrite)), 0u);
}

}  // namespace
}  // namespace trivane::testing
