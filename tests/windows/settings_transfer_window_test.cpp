// The settings window's network chains against a simulated controller: reading with decode and
// check, writing, the web server switch, failures, and closing the window mid-chain.

#include "settings_window_fixture.h"

#include <QCheckBox>
#include <chrono>

#include "config/decoder.h"
#include "workflow/settings_messages.h"

namespace trivane {
namespace {

using testing::BytesOf;
using testing::ClearedImages;
using testing::RecordOf;
using testing::SampleText;
using testing::SeenInOrder;

// The version request's code; the test of an unrecognised realization expects every logged request
// to carry it, so that read must stop once the version has been asked for.
constexpr std::uint8_t kVersionCode = Code(Cmd::Version);

// One edition's expectations, so that each chain test runs once for KVA and once for KVB with the
// same body.
struct EditionCase {
  const char* name;
  // Realization string given to the simulator through StartController, e.g. "KVAC" for the KVA
  // case.
  const char* realization;
  TEdition edition;
  const char* sample;
  // The progress bar's maximum during and after a full transfer: 40960 for KVA, 82176 for KVB.
  int maximum;
  // The status lines expected while reading, while writing and after writing: the KVA case uses
  // the text messages, the KVB case the variable messages.
  std::u16string_view varsReading;
  std::u16string_view varsWriting;
  std::u16string_view varsWritten;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const EditionCase& c, std::ostream* os) {
  *os << c.name;
}

const EditionCase kKVA{"KVA", "KVAC",           TEdition::KVA,    "kva_sample.tvnx",
                       40960, kMsgReadingTexts, kMsgWritingTexts, kMsgTextsWritten};
const EditionCase kKVB{"KVB", "KVBC",          TEdition::KVB,   "kvb_sample.tvnx",
                       82176, kMsgReadingVars, kMsgWritingVars, kMsgVarsWritten};

// Gives each instantiated test its suffix, e.g.
// SettingsEditionChain.WriteSendsTheImagesCodedFromAFile/KVB.
std::string CaseName(const ::testing::TestParamInfo<EditionCase>& info) {
  return info.param.name;
}

// The simulator's images of the edition, decoded as the read step decodes them.
std::u16string DecodeController(const sim::SimController& controller, TEdition edition,
                                bool noEmpty) {
  // Any edition other than KVA takes the KVB path; RecordOf expects each image to be exactly its
  // record's size.
  if (edition == TEdition::KVA) {
    // "V4.1.0" is the version StartController gives the simulator, so the decode sees the same
    // version the read step got.
    return DecodeKVATrivane(u"V4.1.0", u'C',
                            *RecordOf<TTrivaneKVAConfig>(controller.KVAConfigImage()),
                            *RecordOf<TTrivaneKVAText>(controller.KVATextImage()), noEmpty);
  }
  return DecodeKVBTrivane(u"V4.1.0", u'C',
                          *RecordOf<TTrivaneKVBConfig>(controller.KVBConfigImage()),
                          *RecordOf<TTrivaneKVBVars>(controller.KVBVarsImage()), noEmpty);
}

// Adds nothing to the fixture; the parameterised suites below derive from it.
class SettingsChain : public testing::SettingsWindowTest {};

// Closing the window while a read waits on a controller gone silent: the engine does not wait out
// its 5 s time-outs, so the window is gone at once.
TEST_F(SettingsChain, ClosingMidReadDoesNotWaitForTheController) {
  // Well under the engine's 5 s time-out, so a close that waited for even one time-out would fail.
  constexpr auto kCloseLimit = std::chrono::milliseconds(1000);
  StartController("KVAC");
  // Page reads go unanswered, so the read hangs at its first page.
  controller_->SetFault(Code(Cmd::PageRead), sim::FaultMode::NoAnswer);
  // Replaces the window StartController opened; the empty factory gives the engine's own 5 s
  // time-outs instead of the quick ones.
  OpenWindow(TCommTask::TransportFactory{});
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  // Closing only after a page request has reached the simulator makes sure the close happens
  // mid-read.
  ASSERT_TRUE(QTest::qWaitFor([this] { return controller_->RequestCount(Code(Cmd::PageRead)) > 0; },
                              testing::kChainWaitMs));
  // Times both the close and the window's destruction.
  const auto start = std::chrono::steady_clock::now();
  window_->close();
  window_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kCloseLimit);
}

class SettingsEditionChain : public SettingsChain,
                             public ::testing::WithParamInterface<EditionCase> {};

TEST_P(SettingsEditionChain, ReadDecodesChecksAndShowsTheConfiguration) {
  const EditionCase& c = GetParam();
  StartController(c.realization);
  // Keeps the coded images in the simulator so the read has a real configuration to bring back.
  PreloadController(c.edition, SampleText(c.sample));

  Run(window_->Button1);

  EXPECT_TRUE(SeenInOrder(seenInfo_, {u"Odczyt numeru wersji Trivane-a ...",
                                      u"Odczyt konfiguracji trivane-a ...", c.varsReading}))
      << seenInfo_.join(QLatin1Char('|')).toStdString();
  // The bar moved while the images came in, not only at the end.
  EXPECT_TRUE(std::any_of(seenProgress_.begin(), seenProgress_.end(),
                          [&](int p) { return p > 0 && p < c.maximum; }));
  EXPECT_EQ(window_->ProgressBar1->maximum(), c.maximum);
  EXPECT_EQ(window_->ProgressBar1->value(), c.maximum);

  // noEmpty is true here, so the expected text is decoded the way the window's read step decodes
  // it.
  const std::u16string decoded = DecodeController(*controller_, c.edition, true);
  EXPECT_EQ(window_->Settings, decoded);
  EXPECT_EQ(Preview(), PreviewOf(decoded));

  // The check codes the decoded text back into the window's images.
  auto expected = ClearedImages();
  // Codes the decoded text into cleared images and gives the message the window should show.
  const std::u16string check = CheckDecodedSettings(*expected, c.edition, decoded);
  EXPECT_EQ(Info(), ToQString(check));
  // A non-empty decode must pass the check.
  if (!decoded.empty()) {
    EXPECT_EQ(Info(), QStringLiteral("Konfiguracja OK."));
  }
  // Only on a passing check do the window's images equal freshly coded ones.
  if (check == kMsgConfigOk) {
    EXPECT_EQ(BytesOf(*window_->Images), BytesOf(*expected));
  } else {
    // A failed check leaves the images as read.
    EXPECT_EQ(
        std::vector<std::uint8_t>(ConfigImageOf(*window_->Images, c.edition).begin(),
                                  ConfigImageOf(*window_->Images, c.edition).end()),
        c.edition == TEdition::KVA ? controller_->KVAConfigImage() : controller_->KVBConfigImage());
  }
  // Only the recognise step sets the target edition.
  EXPECT_EQ(window_->ComboBox1->currentIndex(), -1);
  // No Recognise ran, so the buttons that need an edition stay disabled.
  ExpectIdle(false);
  // Every request the read made was accepted with the preset password.
  EXPECT_EQ(controller_->PasswordRefusals(), 0u);
}

TEST_P(SettingsEditionChain, WriteSendsTheImagesCodedFromAFile) {
  const EditionCase& c = GetParam();
  StartController(c.realization);
  // Write needs the target edition that only the recognise step sets.
  Recognise();
  // Queues the dialog answer before Button4 asks for a file; Button4 then loads the sample and
  // checks it.
  Choose(testing::SamplePath(c.sample));
  QTest::mouseClick(window_->Button4, Qt::LeftButton);
  ASSERT_EQ(Info(), QStringLiteral("Konfiguracja Ok."));

  Run(window_->Button2);

  EXPECT_EQ(Info(), ToQString(c.varsWritten));
  EXPECT_TRUE(SeenInOrder(seenInfo_, {u"Zapis konfiguracji Trivane-a.", c.varsWriting}))
      << seenInfo_.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(window_->ProgressBar1->maximum(), c.maximum);
  EXPECT_EQ(window_->ProgressBar1->value(), c.maximum);
  // Coding the same sample afresh must give exactly the bytes the simulator now holds.
  auto coded = ClearedImages();
  ASSERT_TRUE(CodeSettings(*coded, c.edition, SampleText(c.sample), TCodeMode::Fresh));
  if (c.edition == TEdition::KVA) {
    EXPECT_EQ(controller_->KVAConfigImage(), BytesOf(coded->TrivaneKVAConfig));
    EXPECT_EQ(controller_->KVATextImage(), BytesOf(coded->TrivaneKVAText));
  } else {
    EXPECT_EQ(controller_->KVBConfigImage(), BytesOf(coded->TrivaneKVBConfig));
    EXPECT_EQ(controller_->KVBVarsImage(), BytesOf(coded->TrivaneKVBVars));
  }
  ExpectIdle(true);
}

// Runs each edition chain test once with kKVA and once with kKVB.
INSTANTIATE_TEST_SUITE_P(Editions, SettingsEditionChain, ::testing::Values(kKVA, kKVB), CaseName);

TEST_F(SettingsChain, UnrecognisedRealizationStopsTheReadAfterTheVersion) {
  // "XYZ" matches neither edition's realization.
  StartController("XYZ");
  window_->Memo2->setPlainText(QStringLiteral("kept"));
  Run(window_->Button1);
  EXPECT_EQ(Info(), QStringLiteral("Błąd: nierozpoznana wersja trivane-a."));
  for (const sim::LoggedRequest& request : controller_->RequestLog()) {
    EXPECT_EQ(request.code, kVersionCode);
  }
  // The bar has the KVA case's maximum even though no edition was recognised.
  EXPECT_EQ(window_->ProgressBar1->maximum(), 40960);
  EXPECT_EQ(Preview(), QStringLiteral("kept"));
  ExpectIdle(false);
}

// The configuration image is read before the variables, so refusing only the variables read shows
// what a half-done read keeps.
TEST_F(SettingsChain, FailedVariablesReadKeepsTheConfigurationButNotThePreview) {
  StartController("KVBC");
  PreloadController(TEdition::KVB, SampleText("kvb_sample.tvnx"));
  controller_->SetFault(Code(Cmd::KvbVarsRead), sim::FaultMode::Refuse);
  window_->Memo2->setPlainText(QStringLiteral("kept"));
  window_->Settings = u"kept";
  Run(window_->Button1);
  EXPECT_EQ(Info(), QStringLiteral("Błąd: błąd komunikacji ze trivane-em."));
  // The configuration image already read stays in the window's images while the preview and
  // Settings keep their old text.
  EXPECT_EQ(BytesOf(window_->Images->TrivaneKVBConfig), controller_->KVBConfigImage());
  EXPECT_EQ(Preview(), QStringLiteral("kept"));
  EXPECT_EQ(window_->Settings, u"kept");
  ExpectIdle(false);
}

TEST_F(SettingsChain, FailedWriteShowsTheWriteMessage) {
  StartController("KVAC");
  Recognise();
  // Refuses page writes only; the recognise step before it has already run unharmed.
  controller_->SetFault(Code(Cmd::PageWrite), sim::FaultMode::Refuse);
  Run(window_->Button2);
  EXPECT_EQ(Info(), QStringLiteral("Błąd zapisu Trivane-a."));
  ExpectIdle(true);
}

// Clicked directly instead of through Run because no chain, and so no timer, is expected to start.
TEST_F(SettingsChain, WriteWithoutTargetEditionQueuesNothing) {
  StartController("KVAC");
  Recognise();
  LoseTargetEdition();
  ASSERT_TRUE(window_->Button2->isEnabled());
  // Counted after recognising, so any request the click made would show as a difference.
  const std::uint64_t requests = controller_->RequestLog().size();
  QTest::mouseClick(window_->Button2, Qt::LeftButton);
  EXPECT_EQ(Info(), QStringLiteral("Błąd: nie rozpoznano typu Trivane-a."));
  // Leaves time for a queued request to reach the simulator before counting again.
  QTest::qWait(150);
  EXPECT_EQ(controller_->RequestLog().size(), requests);
  ExpectIdle(true);
}

struct HttpCase {
  const char* name;
  // Pointer to the window's member, so one test body can press either server button.
  QPushButton* TfmWindows_Trivane_Set::*button;
  // Applied to both the on and the off command.
  sim::FaultMode fault;
  bool serverBefore;
  bool serverAfter;
  // Must appear among the statuses seen while the chain ran; info is the status it ends with.
  const char* progressInfo;
  const char* info;
};

void PrintTo(const HttpCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsHttp : public SettingsChain, public ::testing::WithParamInterface<HttpCase> {};

TEST_P(SettingsHttp, SwitchesTheWebServer) {
  const HttpCase& c = GetParam();
  StartController("KVAC");
  controller_->SetWebServerOn(c.serverBefore);
  controller_->SetFault(Code(Cmd::HttpOn), c.fault);
  controller_->SetFault(Code(Cmd::HttpOff), c.fault);
  // Applies the member pointer to the live window to get the button to press.
  Run(window_.get()->*c.button);
  EXPECT_TRUE(seenInfo_.contains(QString::fromUtf8(c.progressInfo)));
  EXPECT_EQ(Info(), QString::fromUtf8(c.info));
  EXPECT_EQ(controller_->WebServerOn(), c.serverAfter);
  // The bar is back at zero once the switch ends.
  EXPECT_EQ(window_->ProgressBar1->value(), 0);
  // Other workflows never make the edition buttons available.
  ExpectIdle(false);
}

// On and Off succeed; OnRefused leaves the server off; OffUnanswered closes the connection and
// leaves the server on.
INSTANTIATE_TEST_SUITE_P(
    Switch, SettingsHttp,
    ::testing::Values(
        HttpCase{"On", &TfmWindows_Trivane_Set::Button10, sim::FaultMode::None, false, true,
                 "Włączanie serwera HTTP w Trivane-ie ...", "Serwer HTTP włączony."},
        HttpCase{"Off", &TfmWindows_Trivane_Set::Button11, sim::FaultMode::None, true, false,
                 "Wyłączanie serwera HTTP w Trivane-ie ...", "Serwer HTTP wyłączony."},
        HttpCase{"OnRefused", &TfmWindows_Trivane_Set::Button10, sim::FaultMode::Refuse, false,
                 false, "Włączanie serwera HTTP w Trivane-ie ...",
                 "Błąd: błąd komunikacji ze trivane-em."},
        HttpCase{"OffUnanswered", &TfmWindows_Trivane_Set::Button11,
                 sim::FaultMode::CloseConnection, true, true,
                 "Wyłączanie serwera HTTP w Trivane-ie ...", "Błąd: trivane nie odpowiada."}),
    [](const ::testing::TestParamInfo<HttpCase>& info) { return info.param.name; });

struct CloseCase {
  const char* name;
  QPushButton* TfmWindows_Trivane_Set::*button;
  // The step timer expected to be polling while pages move.
  QTimer* TfmWindows_Trivane_Set::*timer;
  // The page command counted to tell whether transfer goes on after the close.
  Cmd pageCommand;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsClose : public SettingsChain, public ::testing::WithParamInterface<CloseCase> {};

// The long KVB transfers leave time to close while pages are still moving.
TEST_P(SettingsClose, ClosingMidTransferStopsTimersAndWorker) {
  const CloseCase& c = GetParam();
  StartController("KVBC");
  // Recognising enables Button2, which the Write case presses.
  Recognise();
  QTimer* timer = window_.get()->*c.timer;
  QTest::mouseClick(window_.get()->*c.button, Qt::LeftButton);
  // Waiting for an active timer and a moved bar means pages are in flight when the window closes.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return timer->isActive() && window_->ProgressBar1->value() > 0; },
                      testing::kChainWaitMs));
  ExpectBusy();
  const std::uint8_t code = Code(c.pageCommand);
  ASSERT_GT(controller_->RequestCount(code), 0u);

  // Closed but not destroyed, so the window's state can still be inspected after the close.
  window_->close();

  EXPECT_FALSE(AnyTimerActive());
  EXPECT_EQ(window_->CommTask, nullptr);
  // Snapshot after the close; 300 ms later each value must be unchanged.
  const std::uint64_t pages = controller_->RequestCount(code);
  const QString info = Info();
  const int progress = window_->ProgressBar1->value();
  QTest::qWait(300);
  // No worker goes on moving pages, and nothing polls any more.
  EXPECT_EQ(controller_->RequestCount(code), pages);
  EXPECT_EQ(Info(), info);
  EXPECT_EQ(window_->ProgressBar1->value(), progress);
  EXPECT_FALSE(AnyTimerActive());
}

// The Read case watches Timer2 and the KVB settings read; the Write case watches Timer4 and the
// KVB settings write.
INSTANTIATE_TEST_SUITE_P(
    Chains, SettingsClose,
    ::testing::Values(CloseCase{"Read", &TfmWindows_Trivane_Set::Button1,
                                &TfmWindows_Trivane_Set::Timer2, Cmd::KvbSettRead},
                      CloseCase{"Write", &TfmWindows_Trivane_Set::Button2,
                                &TfmWindows_Trivane_Set::Timer4, Cmd::KvbSettWrite}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

}  // namespace
}  // namespace trivane
