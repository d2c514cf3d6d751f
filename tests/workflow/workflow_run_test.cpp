// The workflow definitions driven as a shell drives them, against simulated controllers: what a
// window and trivane-cli both show comes from here, message by message.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/decoder.h"
#include "link/frame.h"
#include "link/utf16.h"
#include "support/loopback.h"
#include "workflow/drive.h"
#include "workflow/settings_coding.h"
#include "workflow/settings_messages.h"
#include "workflow/settings_workflows.h"

namespace trivane {
namespace {

using State = TWorkflowReport::State;

using testing::Drive;
using testing::Shown;

// Runs the settings read and write workflows through Drive against simulated controllers, checking
// message sequences, step order, progress totals and the images left behind, then drives a bare
// TWorkflow by hand through Start and Poll with no controller. The SettingsFlows fixture holds one
// engine for the test and cleared working images that a read fills and a write sends. Samples
// coded from the data folder are placed in the simulator before reading, so the read's decoded
// text can be compared with a direct decode of the same images.
std::vector<std::u16string> Texts(std::initializer_list<std::u16string_view> texts) {
  return {texts.begin(), texts.end()};
}

// The sample files are read as UTF-8 bytes and converted to UTF-16, the form the coder takes.
std::u16string SampleText(const char* name) {
  std::ifstream file(std::string(TRIVANE_CODER_DATA_DIR) + "/" + name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return Utf8ToUtf16(bytes);
}

class SettingsFlows : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimController> Start(const std::string& realization) {
    sim::SimOptions options;
    options.realization = realization;
    auto controller = testing::StartSimulator(options);
    EXPECT_NE(controller, nullptr);
    return controller;
  }
  TWorkflow::TConnectionSource At(const sim::SimController& controller) {
    const std::uint16_t port = controller.Port();
    return [port] { return TConnection{u"127.0.0.1", port, u"1234", true}; };
  }

  // One engine per test; each workflow in a test, even a second one as in the KVB write test, runs
  // on it.
  TCommTask engine_{testing::QuickTimeouts()};
  // The lambda is invoked at once, so every test starts with cleared working images rather than an
  // uninitialised record.
  std::unique_ptr<TSettingsImages> images_ = [] {
    auto images = std::make_unique<TSettingsImages>();
    ClearSettingsImages(*images);
    return images;
  }();
};

// A full KVA read: the version step, then the config and text steps, with the version shown alone
// after "Wersja OK.".
TEST_F(SettingsFlows, ReadKVAReportsEveryStepAndChecksTheText) {
  auto controller = Start("KVAC");
  auto sample = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*sample);
  ASSERT_EQ(
      CodeFileSettings(*sample, TEdition::KVA, SampleText("kva_sample.tvnx"), TCodeMode::Fresh)
          .Message,
      kMsgFileConfigOk);
  ASSERT_TRUE(controller->SetKVAConfigImage(ImageBytes(sample->TrivaneKVAConfig)));
  ASSERT_TRUE(controller->SetKVATextImage(ImageBytes(sample->TrivaneKVAText)));
  TSettingsRead read(*images_, {});
  const Shown run = Drive(read.Flow(), read.Start(engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Succeeded);
  EXPECT_EQ(run.messages,
            Texts({u"Odczyt numeru wersji Trivane-a ...", u"Wersja OK.", u"V4.1.0",
                   u"Odczyt konfiguracji trivane-a ...", u"Konfiguracja odczytana.",
                   u"Odczyt tekstów trivane-a ...", u"Teksty odczytane.", u"Konfiguracja OK."}));
  // The window's timers in turn: Timer1, Timer2, Timer3.
  EXPECT_EQ(run.steps, (std::vector<int>{TSettingsRead::kVersion, TSettingsRead::kConfig,
                                         TSettingsRead::kVars}));
  // The maximum is fixed before the steps run and the progress ends on it.
  EXPECT_EQ(run.maximum, 40960);
  EXPECT_EQ(run.progress, 40960);
  ASSERT_TRUE(read.Decoded());
  EXPECT_FALSE(read.CheckFailed());
  EXPECT_EQ(read.Edition(), TEdition::KVA);
  EXPECT_EQ(read.Settings(), DecodeKVATrivane(u"V4.1.0", u'C', sample->TrivaneKVAConfig,
                                              sample->TrivaneKVAText, true));
  // The check coded the text back into the images a later write sends.
  auto expected = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*expected);
  // Coding the read text fresh into cleared images must reproduce the whole working record byte
  // for byte, which shows the check left images_ as a later write would send them.
  ASSERT_TRUE(CodeSettings(*expected, TEdition::KVA, read.Settings(), TCodeMode::Fresh));
  EXPECT_EQ(std::memcmp(expected.get(), images_.get(), sizeof *expected), 0);
}

// The read itself succeeds, so FailedStatus stays STATRESOK; the failure comes from coding the
// decoded text back.
TEST_F(SettingsFlows, AReadWhoseCheckFailsKeepsTheImagesAndNamesTheLine) {
  auto controller = Start("KVAC");
  auto bad = std::make_unique<TSettingsImages>();
  ClearSettingsImages(*bad);
  // A used circuit whose logic nibble is not AND, OR or XOR decodes without logic, and the text
  // then does not code back.
  ASSERT_EQ(CodeFileSettings(*bad, TEdition::KVA, SampleText("kva_sample.tvnx"), TCodeMode::Fresh)
                .Message,
            kMsgFileConfigOk);
  for (auto& p : bad->TrivaneKVAConfig.D_CirParam) p = static_cast<std::uint8_t>((p & 0xF0) | 0x03);
  ASSERT_TRUE(controller->SetKVAConfigImage(ImageBytes(bad->TrivaneKVAConfig)));
  TSettingsRead read(*images_, {});
  const Shown run = Drive(read.Flow(), read.Start(engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Failed);
  EXPECT_EQ(run.last.FailedStatus, STATRESOK);
  ASSERT_TRUE(read.CheckFailed());
  EXPECT_TRUE(run.messages.back().starts_with(u"Błąd konfiguracji:"));
  ASSERT_GT(read.FailedLine(), 0);
  // The named line is the one the message quotes.
  std::u16string_view text = read.Settings();
  // FailedLine is 1-based: each pass drops one CRLF-ended line, leaving the failing line at the
  // front.
  for (int line = 1; line < read.FailedLine(); ++line) text.remove_prefix(text.find(u"\r\n") + 2);
  std::u16string failing(text.substr(0, text.find(u"\r\n")));
  // Tabs are removed before the search, since the message must hold the line without them.
  std::erase(failing, u'\t');
  EXPECT_NE(run.messages.back().find(failing), std::u16string::npos);
  // A failed check leaves the config image as read and RemapMatchesImages at zero.
  EXPECT_EQ(
      std::memcmp(&images_->TrivaneKVAConfig, &bad->TrivaneKVAConfig, sizeof bad->TrivaneKVAConfig),
      0);
  EXPECT_EQ(images_->RemapMatchesImages, 0u);
}

// An unknown realization stops the read after its first step with statResUnkn, and the simulator
// counts no Prepares.
TEST_F(SettingsFlows, ReadStopsAfterTheVersionOfAnUnknownEdition) {
  auto controller = Start("XYZ1");
  TSettingsRead read(*images_, {});
  const Shown run = Drive(read.Flow(), read.Start(engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Failed);
  EXPECT_EQ(run.last.FailedStatus, statResUnkn);
  EXPECT_EQ(run.messages.back(), u"Błąd: nierozpoznana wersja trivane-a.");
  EXPECT_EQ(run.steps, std::vector<int>{TSettingsRead::kVersion});
  EXPECT_EQ(controller->Prepares(), 0u);
}

// The KVB text read gets no answer, so the engine reports a timeout and the read ends undecoded.
TEST_F(SettingsFlows, AFailedStepEndsWithItsMessageAndStatus) {
  auto controller = Start("KVBC");
  controller->SetFault(static_cast<std::uint8_t>(Cmd::KvbVarsRead), sim::FaultMode::NoAnswer);
  TSettingsRead read(*images_, {});
  const Shown run = Drive(read.Flow(), read.Start(engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Failed);
  EXPECT_EQ(run.last.FailedStatus, statResTimeOut);
  EXPECT_EQ(run.messages.back(), u"Błąd: trivane nie odpowiada.");
  EXPECT_FALSE(read.Decoded());
  // The configuration image had been read: progress stands where that step left it.
  std::string all;
  // All messages joined with bars, shown only if the progress check fails.
  for (const auto& m : run.messages) all += Utf16ToUtf8(m) + "|";
  // The config step had finished, so progress stands at least where it left off.
  EXPECT_GE(run.progress, 65536) << all;
  EXPECT_EQ(run.steps.back(), TSettingsRead::kVars);
}

// A KVB write coded from a one-line text sends the settings and then the vars, reaching 82176.
TEST_F(SettingsFlows, WriteKVBSendsBothImagesWithTheWriteMessages) {
  auto controller = Start("KVBC");
  ASSERT_EQ(
      CodeFileSettings(*images_, TEdition::KVB, u"#text\r\n\ttext_00=abc\r\n", TCodeMode::Fresh)
          .Message,
      kMsgFileConfigOk);
  TSettingsWrite write(*images_, TEdition::KVB);
  const Shown run = Drive(write.Flow(), write.Start(engine_, At(*controller)));
  EXPECT_EQ(run.last.What, State::Succeeded);
  EXPECT_EQ(run.messages, Texts({u"Zapis konfiguracji Trivane-a.", u"Konfiguracja zapisana.",
                                 u"Zapis zmiennych Trivane-a ...", u"Zmienne zapisane."}));
  EXPECT_EQ(run.maximum, 82176);
  EXPECT_EQ(run.progress, 82176);
  const auto vars = ImageBytes(images_->TrivaneKVBVars);
  EXPECT_EQ(controller->KVBVarsImage(), std::vector<std::uint8_t>(vars.begin(), vars.end()));

  // A second write on the same engine and controller, with the settings write refused, ends on the
  // write error message.
  controller->SetFault(static_cast<std::uint8_t>(Cmd::KvbSettWrite), sim::FaultMode::Refuse);
  TSettingsWrite refused(*images_, TEdition::KVB);
  const Shown failed = Drive(refused.Flow(), refused.Start(engine_, At(*controller)));
  EXPECT_EQ(failed.last.What, State::Failed);
  EXPECT_EQ(failed.messages.back(), u"Błąd zapisu Trivane-a.");
}

// With no target edition, Start itself returns a failed report, so no Drive is needed and no
// maximum is set.
TEST_F(SettingsFlows, WriteWithoutTargetEditionQueuesNothing) {
  TSettingsWrite write(*images_, TEdition::None);
  const TWorkflowReport report = write.Start(engine_, [] { return TConnection{}; });
  EXPECT_EQ(report.What, State::Failed);
  EXPECT_EQ(report.Messages, Texts({u"Błąd: nie rozpoznano typu Trivane-a."}));
  EXPECT_FALSE(report.Maximum.has_value());
}

// StartKnown skips the version step; with Decode and Check off nothing is decoded, and the maximum
// equals that of the full KVA read.
TEST_F(SettingsFlows, AReadBackOfAKnownEditionSkipsTheVersion) {
  auto controller = Start("KVAC");
  TSettingsRead read(*images_, {.Decode = false, .Check = false});
  const Shown run = Drive(read.Flow(), read.StartKnown(engine_, At(*controller), TEdition::KVA));
  EXPECT_EQ(run.last.What, State::Succeeded);
  EXPECT_EQ(run.steps, (std::vector<int>{TSettingsRead::kConfig, TSettingsRead::kVars}));
  EXPECT_EQ(run.messages.back(), u"Teksty odczytane.");
  EXPECT_EQ(run.maximum, 40960);
  EXPECT_FALSE(read.Decoded());
  // No version request reaches the controller.
  EXPECT_EQ(controller->RequestCount(static_cast<std::uint8_t>(Cmd::Version)), 0u);
}

// Waits and continuations without any controller: the shape every coming workflow relies on.
TEST(WorkflowTest, WaitsContinuationsAndFailuresOfItsOwn) {
  // The engine never connects: neither step sends a task, and each step ends through its OnDone
  // alone.
  TCommTask engine;
  int visits = 0;
  TWorkflow flow;
  // SetStartMaximum sets the report's maximum before any step runs.
  flow.SetStartMaximum(10);
  flow.AddStep({.Message = u"pierwszy",
                .OnDone =
                    [&visits](TWorkflow& f) {
                      ++visits;
                      f.Say(u"po pierwszym");
                      f.SetProgress(5);
                      // The returned index picks the next step; TWorkflow::kEnd ends the workflow.
                      return 1;
                    },
                .IntervalMs = 10000});
  flow.AddStep({.Message = u"drugi", .OnDone = [](TWorkflow& f) {
                  f.Fail(u"nie tak", statResErr);
                  return TWorkflow::kEnd;
                }});
  // Start reports the first step's message only; OnDone has not run yet.
  TWorkflowReport r = flow.Start(engine, [] { return TConnection{}; });
  EXPECT_EQ(r.Messages, Texts({u"pierwszy"}));
  EXPECT_EQ(r.Maximum, 10);
  EXPECT_EQ(r.Progress, 0);
  EXPECT_EQ(r.Step, 0);
  // The interval belongs to the step and is read back through StepAt for the caller's timer; Poll
  // does not wait it out, as the first poll already finishes step 0.
  EXPECT_EQ(flow.StepAt(r.Step).IntervalMs, 10000);
  r = flow.Poll();
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(r.StepChanged);
  EXPECT_EQ(r.Step, 1);
  // One poll yields what OnDone said, then the next step's message, and the progress OnDone set.
  EXPECT_EQ(r.Messages, Texts({u"po pierwszym", u"drugi"}));
  EXPECT_EQ(r.Progress, 5);
  r = flow.Poll();
  EXPECT_EQ(r.What, State::Failed);
  EXPECT_EQ(r.FailedStatus, statResErr);
  EXPECT_EQ(r.Step, TWorkflow::kEnd);
  // Fail sets the message and status and the step becomes kEnd.
  EXPECT_EQ(r.Messages, Texts({u"nie tak"}));
  // A late tick after the end changes nothing.
  r = flow.Poll();
  EXPECT_EQ(r.What, State::Failed);
  EXPECT_TRUE(r.Messages.empty());
  EXPECT_FALSE(flow.Running());
}

}  // namespace
}  // namespace trivane
