// The update check and workflows driven as a shell drives them, against simulated controllers
// that restart after the update command.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/coder.h"
#include "config/decoder.h"
#include "images/embedded_resources.h"
#include "images/resource_source.h"
#include "link/frame.h"
#include "link/utf16.h"
#include "support/loopback.h"
#include "workflow/backup_file.h"
#include "workflow/drive.h"
#include "workflow/settings_coding.h"
#include "workflow/update_workflows.h"

namespace trivane {
namespace {

using State = TWorkflowReport::State;

using testing::Drive;
using testing::Shown;

// Drives the update check and the KVA and KVB update workflows through the shared Drive helper
// against simulated controllers on the loopback address, asserting every shown message, the step
// order, the progress totals and the images the controller ends with. The UpdateFlows fixture
// gives each test its own temporary work folder and starts a simulator that reports V4.1.2 after
// the update command and a 50 ms restart. A KVA test first runs the check through Checked to get
// the version record, then builds the update with it, and Renewing hands the workflow an engine
// factory for the restart. BackupFiles lists the backup folder sorted, so tests can index the
// copies by position.
std::u16string SampleText(const char* name) {
  std::ifstream file(std::string(TRIVANE_CODER_DATA_DIR) + "/" + name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return Utf8ToUtf16(bytes);
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, since the
// stream iterators then meet end at once.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copies the byte view ImageBytes gives of a record into a vector, so it compares directly with
// the simulator's image vectors and with FileBytes results.
template <class Record>
std::vector<std::uint8_t> Bytes(const Record& record) {
  const auto bytes = ImageBytes(record);
  return {bytes.begin(), bytes.end()};
}

class UpdateFlows : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so tests and concurrent test processes
  // never share a folder; removing it first clears whatever an aborted earlier run left there.
  void SetUp() override {
    work_ = std::filesystem::temp_directory_path() /
            ("trivane-update-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
  }
  void TearDown() override { std::filesystem::remove_all(work_); }

  // The defaults V4.1.0 and jumper 'e' pass the check (see the KVBC case below), so the update
  // tests need only a realization.
  std::unique_ptr<sim::SimController> Start(const std::string& realization,
                                            const std::string& version = "V4.1.0",
                                            char jumper = 'e') {
    sim::SimOptions options;
    options.realization = realization;
    options.version = version;
    options.switchLetter = jumper;
    // The restart takes less time than the 200 ms RestartWaitMs that Place gives the workflow, and
    // afterwards the simulator reports V4.1.2.
    options.restartMs = 50;
    options.versionAfterUpdate = "V4.1.2";
    auto controller = testing::StartSimulator(options);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; a null
    // controller then fails the test where it is first used.
    EXPECT_NE(controller, nullptr);
    return controller;
  }
  // The lambda captures only the port by value, so it outlives the controller object; the password
  // is "1234" and Keep is true.
  TWorkflow::TConnectionSource At(const sim::SimController& controller) {
    const std::uint16_t port = controller.Port();
    return [port] { return TConnection{u"127.0.0.1", port, u"1234", true}; };
  }
  TUpdatePlace Place() const {
    // Everything lies under the per-test folder; "kopie" is the folder BackupFiles lists and the
    // failure message names.
    return {.ResList = work_ / "Res.txt", .BackupFolder = work_ / "kopie", .RestartWaitMs = 200};
  }
  // The face's side of a restart: a fresh engine.
  void Renewing(TWorkflow& flow) {
    // Assigning a new unique_ptr destroys the previous engine; the returned reference points at
    // the new one, and renewals_ counts the calls so the KVA test can assert exactly one restart.
    flow.SetEngineRenewal([this]() -> TCommTask& {
      engine_ = std::make_unique<TCommTask>(testing::QuickTimeouts());
      ++renewals_;
      return *engine_;
    });
  }
  // The sample configuration, coded, placed in the controller as its images.
  std::unique_ptr<TSettingsImages> PlaceSample(sim::SimController& controller) {
    // Starts from cleared images and codes the sample text fresh; only the config and text images
    // are loaded into the simulator.
    auto sample = std::make_unique<TSettingsImages>();
    ClearSettingsImages(*sample);
    EXPECT_TRUE(
        CodeSettings(*sample, TEdition::KVA, SampleText("kva_sample.tvnx"), TCodeMode::Fresh));
    EXPECT_TRUE(controller.SetKVAConfigImage(ImageBytes(sample->TrivaneKVAConfig)));
    EXPECT_TRUE(controller.SetKVATextImage(ImageBytes(sample->TrivaneKVAText)));
    return sample;
  }
  // Runs the check on the current engine_; the version record it returns is what the KVA update
  // constructor takes.
  TTrivaneVersion Checked(sim::SimController& controller) {
    TUpdateCheck check;
    const Shown run = Drive(check.Flow(), check.Start(*engine_, At(controller)));
    EXPECT_EQ(run.last.What, State::Succeeded);
    return check.Version();
  }
  std::vector<std::filesystem::path> BackupFiles() const {
    std::vector<std::filesystem::path> files;
    // Before any backup the folder does not exist, and directory_iterator would throw on it, so an
    // empty list is returned instead.
    if (!std::filesystem::exists(work_ / "kopie")) return files;
    for (const auto& entry : std::filesystem::directory_iterator(work_ / "kopie")) {
      files.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; sorting by full path makes the order stable between
    // runs, which the failure test relies on when it indexes files[0] to files[2].
    std::sort(files.begin(), files.end());
    return files;
  }

  std::filesystem::path work_;
  // Held by pointer so Renewing can swap in a fresh engine mid-workflow.
  std::unique_ptr<TCommTask> engine_ = std::make_unique<TCommTask>(testing::QuickTimeouts());
  int renewals_ = 0;
  // The update's working images; flash_ draws the firmware from the embedded resources.
  std::unique_ptr<TSettingsImages> images_ = std::make_unique<TSettingsImages>();
  TFlashImages flash_{EmbeddedResources()};
};

// One controller setup with the single message the check must show and the edition it must settle
// on; TEdition::None marks a refusal.
struct CheckCase {
  const char* version;
  char jumper;
  const char* realization;
  const char16_t* message;
  TEdition edition;
};

class UpdateCheck : public UpdateFlows, public ::testing::WithParamInterface<CheckCase> {};

// Exactly one message is shown whatever the outcome, and a refusal fails locally as Refused rather
// than with a link status.
TEST_P(UpdateCheck, RefusesByVersionThenJumperThenEdition) {
  const CheckCase& c = GetParam();
  auto controller = Start(c.realization, c.version, c.jumper);
  TUpdateCheck check;
  const Shown run = Drive(check.Flow(), check.Start(*engine_, At(*controller)));
  EXPECT_EQ(run.messages, std::vector<std::u16string>{c.message});
  EXPECT_EQ(check.Edition(), c.edition);
  EXPECT_EQ(run.last.What, c.edition == TEdition::None ? State::Failed : State::Succeeded);
  if (c.edition == TEdition::None) {
    EXPECT_EQ(run.last.LocalFailure, TWorkflowReport::Local::Refused);
  }
}

// V4.0.1 with jumper 'E' passes the version test but is refused by the jumper, while lowercase 'e'
// passes; V4.1.1 with realization KVXC passes both yet cannot be verified; the KVA message is
// reached from realization KVAD, and KVBC leads to KVB.
INSTANTIATE_TEST_SUITE_P(
    Controllers, UpdateCheck,
    ::testing::Values(CheckCase{"V4.0.0", 'e', "KVAC",
                                u"Aktualizacja możliwa tylko z wersji \"V4.0.1\".", TEdition::None},
                      CheckCase{"V4.1.3", 'e', "KVAC",
                                u"Aktualizacja możliwa tylko z wersji \"V4.0.1\".", TEdition::None},
                      // The version is checked before the jumper.
                      CheckCase{"V4.1.3", 'A', "KVAC",
                                u"Aktualizacja możliwa tylko z wersji \"V4.0.1\".", TEdition::None},
                      CheckCase{"V4.0.1", 'E', "KVAC",
                                u"Brak zwory odblokowującej programowanie trivane-a.",
                                TEdition::None},
                      CheckCase{"V4.1.1", 'e', "KVXC",
                                u"Nie można zweryfikować wykonania trivane-a.", TEdition::None},
                      CheckCase{"V4.1.2", 'e', "KVAD",
                                u"TriVane \"KVA\" jest gotowy do aktualizacji.", TEdition::KVA},
                      CheckCase{"V4.1.0", 'e', "KVBC",
                                u"TriVane \"KVB\" jest gotowy do aktualizacji.", TEdition::KVB}));

// The check runs first on V4.1.0, and the update then reads, converts, backs up, clears, flashes,
// restarts, converts again and restores, so "Konwersja OK." is shown twice.
TEST_F(UpdateFlows, KvaUpdateCarriesTheConfigurationAcrossARestart) {
  auto controller = Start("KVAC");
  const auto sample = PlaceSample(*controller);
  const TTrivaneVersion version = Checked(*controller);

  TUpdateKVA update(*images_, flash_, version, true, Place());
  Renewing(update.Flow());
  const Shown run = Drive(update.Flow(), update.Start(*engine_, At(*controller)));
  ASSERT_EQ(run.last.What, State::Succeeded) << Utf16ToUtf8(run.messages.back());
  EXPECT_EQ(
      run.messages,
      (std::vector<std::u16string>{
          u"Odczyt konfiguracji trivane-a ...", u"Konfiguracja odczytana.",
          u"Odczyt tekstów trivane-a ...", u"Teksty odczytane.", u"Konwersja konfiguracji ...",
          u"Konwersja OK.", u"Zerowanie konfiguracji trivane-a ...", u"Zerowanie OK.",
          u"Aktualizowanie trivane-a ...", u"Aktualizowanie OK.", u"Restart trivane-a ...",
          u"Konwersja OK.", u"Przywracanie konfiguracji trivane-a ...", u"Konfiguracja OK.",
          u"Przywracanie tekstów trivane-a ...", u"Teksty OK.", u"Aktualizacja zakończona."}));
  // Timer2 to Timer9 in turn.
  EXPECT_EQ(run.steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  // Eight steps in all; progress reaches the maximum of 614400 only when the last step is done.
  EXPECT_EQ(run.maximum, 614400);
  EXPECT_EQ(run.progress, 614400);
  // One update command and one engine renewal: the restart is met by exactly one fresh engine.
  EXPECT_EQ(controller->UpdateStarts(), 1u);
  EXPECT_EQ(renewals_, 1);

  // The controller ends with what the coder makes of the decoded text in the current layout.
  const std::u16string text =
      DecodeKVATrivane(u"V4.1.0", u'C', sample->TrivaneKVAConfig, sample->TrivaneKVAText, true);
  EXPECT_EQ(update.Settings(), text);
  auto expected = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*expected);
  ASSERT_TRUE(CodeKVATrivane(u"4.1.0", u'C', text, expected->TrivaneKVAConfig,
                             expected->TrivaneKVAText, expected->DCircuitRemap,
                             expected->ACircuitRemap, false, false));
  EXPECT_EQ(controller->KVAConfigImage(), Bytes(expected->TrivaneKVAConfig));
  EXPECT_EQ(controller->KVATextImage(), Bytes(expected->TrivaneKVAText));

  // The configuration as read was kept before the controller's was cleared.
  ASSERT_EQ(BackupFiles().size(), 3u);
  EXPECT_EQ(FileBytes(update.Backup().Config), Bytes(sample->TrivaneKVAConfig));
  EXPECT_EQ(FileBytes(update.Backup().Vars), Bytes(sample->TrivaneKVAText));
  EXPECT_TRUE(update.Backup().Text.filename().string().starts_with("T0001AAX-"));
}

// Checked runs only after the bad image is in place, so the check itself does not mind the image;
// the failure must come from coding the text.
TEST_F(UpdateFlows, ATextThatDoesNotCodeStopsTheUpdateBeforeAnythingIsWritten) {
  auto controller = Start("KVAC");
  auto bad = PlaceSample(*controller);
  // A used circuit whose logic nibble is not AND, OR or XOR decodes without logic, and the text
  // then does not code.
  for (auto& p : bad->TrivaneKVAConfig.D_CirParam) p = static_cast<std::uint8_t>((p & 0xF0) | 0x03);
  ASSERT_TRUE(controller->SetKVAConfigImage(ImageBytes(bad->TrivaneKVAConfig)));
  const TTrivaneVersion version = Checked(*controller);

  TUpdateKVA update(*images_, flash_, version, true, Place());
  const Shown run = Drive(update.Flow(), update.Start(*engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Failed);
  EXPECT_EQ(run.last.LocalFailure, TWorkflowReport::Local::Coding);
  EXPECT_TRUE(run.messages.back().starts_with(u"Błąd konfiguracji:"));
  // No page write, an unchanged config image and no update start show that the coding failure
  // stops the update before the clear.
  EXPECT_EQ(controller->RequestCount(Code(Cmd::PageWrite)), 0u);
  EXPECT_EQ(controller->KVAConfigImage(), Bytes(bad->TrivaneKVAConfig));
  EXPECT_EQ(controller->UpdateStarts(), 0u);
}

// The fault is armed only when Drive reaches the flash step, so the reading, conversion and clear
// steps succeed and the config on the controller is already zeroed.
TEST_F(UpdateFlows, AFailureAfterTheClearNamesTheFolderWithTheConfiguration) {
  auto controller = Start("KVAC");
  const auto sample = PlaceSample(*controller);
  const TTrivaneVersion version = Checked(*controller);

  TUpdateKVA update(*images_, flash_, version, true, Place());
  // Drive calls the callback with each step index as that step is reached.
  const Shown run = Drive(update.Flow(), update.Start(*engine_, At(*controller)), [&](int step) {
    if (step == TUpdateKVA::kFlash)
      controller->SetFault(Code(Cmd::PageWrite), sim::FaultMode::Refuse);
  });
  ASSERT_EQ(run.last.What, State::Failed);
  // The configuration on the controller is gone; its copy is where the message says.
  EXPECT_EQ(controller->KVAConfigImage(), std::vector<std::uint8_t>(kKVAConfigSize, 0));
  // The message quotes the backup folder as UTF-16 of the same path the fixture built.
  const std::u16string folder = Utf8ToUtf16((work_ / "kopie").string());
  EXPECT_EQ(run.messages.back(),
            u"Błąd: błąd komunikacji ze trivane-em. Kopia konfiguracji w "
            u"folderze \"" +
                folder + u"\".");
  const auto files = BackupFiles();
  ASSERT_EQ(files.size(), 3u);
  // Sorted, the copies run .tvc, .tvnx, .tvt; the config and text copies hold exactly the images
  // as read.
  EXPECT_EQ(files[0].extension(), ".tvc");
  EXPECT_EQ(FileBytes(files[0]), Bytes(sample->TrivaneKVAConfig));
  EXPECT_EQ(files[1].extension(), ".tvnx");
  EXPECT_EQ(files[2].extension(), ".tvt");
  EXPECT_EQ(FileBytes(files[2]), Bytes(sample->TrivaneKVAText));
  // The text kept is the one the update would have written back.
  auto restored = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*restored);
  TTrivaneKVAConfig config{};
  // Loading the .tvc copy back into a zeroed record gives the sample config byte for byte.
  ASSERT_EQ(ReadBackupFile(files[0], ImageBytes(config)), TBackupRead::Loaded);
  EXPECT_EQ(std::memcmp(&config, &sample->TrivaneKVAConfig, sizeof config), 0);
}

// TUpdateKVB takes no version record, so no check runs first; an empty resource map gives flash
// images with no firmware.
TEST_F(UpdateFlows, KvbUpdateStopsBeforeAnyTaskWhenTheFirmwareIsMissing) {
  auto controller = Start("KVBC");
  const TResourceMap nothing;
  TFlashImages withoutFirmware(nothing.Source());
  TUpdateKVB update(withoutFirmware, Place());
  const Shown run = Drive(update.Flow(), update.Start(*engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Failed);
  // The failure is local (Other) and comes after the first step's message, with no page write
  // sent.
  EXPECT_EQ(run.last.LocalFailure, TWorkflowReport::Local::Other);
  EXPECT_EQ(run.messages,
            (std::vector<std::u16string>{u"Aktualizowanie trivane-a ...",
                                         u"Błąd: nie można pobrać zasobów programu."}));
  EXPECT_EQ(controller->RequestCount(Code(Cmd::PageWrite)), 0u);
}

}  // namespace
}  // namespace trivane
