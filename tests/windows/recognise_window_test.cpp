// The settings window's recognise workflow through the shared polling step, against a
// simulated controller on loopback: every outcome, the controls afterwards, and closing the
// window while the step runs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "link/frame.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "windows/windows_trivane_set.h"

namespace trivane {
namespace {

// Every case faults, delays or counts requests under this one code.
constexpr std::uint8_t kVersionCode = Code(Cmd::Version);
// Below the read time-out of QuickTimeouts, so a delayed answer still counts.
constexpr std::chrono::milliseconds kAnswerDelay{100};
// Far above the step's real duration (milliseconds), far below the test time-out.
constexpr int kStepWaitMs = 5000;

using testing::ClosedPort;
using testing::QuickTimeouts;

// SetUp starts a KVAC simulator and opens a window on it. Cases that need another realization or
// port rebuild them through StartController or OpenWindow.
class RecogniseWorkflow : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::OffscreenApp();
    StartController("KVAC");
  }

  // Replaces any earlier simulator and window. Version V4.1.0 is the first half of every
  // successful info text.
  void StartController(const std::string& realization) {
    sim::SimOptions options;
    options.port = 0;
    options.version = "V4.1.0";
    options.realization = realization;
    controller_ = std::make_unique<sim::SimController>(options);
    ASSERT_TRUE(controller_->Start());
    OpenWindow(controller_->Port());
  }

  void OpenWindow(std::uint16_t port) {
    TToolContext context;
    context.Dialogs = &dialogs_;
    context.Transport = QuickTimeouts();
    // The port is left empty here and filled just below, by widening each ASCII digit to UTF-16.
    context.Presets = TConnectionPresets{u"127.0.0.1", std::u16string(), u"1234"};
    const std::string text = std::to_string(port);
    context.Presets.Port.assign(text.begin(), text.end());
    window_ = std::make_unique<TfmWindows_Trivane_Set>(context);
    window_->show();
  }

  // Presses "Rozpoznaj Trivane-a" and waits until the step's timer has stopped.
  void Recognise() {
    QTest::mouseClick(window_->Button8, Qt::LeftButton);
    // Timer7 stopping marks the step's end; the rest of the case is skipped if the step runs past
    // kStepWaitMs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Timer7->isActive(); }, kStepWaitMs));
  }

  // The info label, where the result and every failure are reported.
  QString Info() const { return window_->SInfo->text(); }

  // The controls as any finished workflow leaves them: everything usable, the edition buttons
  // only when an edition was ever recognised, the target edition never editable.
  void ExpectIdle(bool editionButtons) const {
    for (const QWidget* w :
         {static_cast<QWidget*>(window_->Edit1), static_cast<QWidget*>(window_->Edit2),
          static_cast<QWidget*>(window_->Edit3), static_cast<QWidget*>(window_->CheckBox1),
          static_cast<QWidget*>(window_->Memo2), static_cast<QWidget*>(window_->Button1),
          static_cast<QWidget*>(window_->Button8), static_cast<QWidget*>(window_->Button10)}) {
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    for (QPushButton* b : {window_->Button4, window_->Button5, window_->Button2}) {
      EXPECT_EQ(b->isEnabled(), editionButtons) << b->objectName().toStdString();
      // Each edition button's tag follows its enabled state: 1 when enabled, 0 otherwise.
      EXPECT_EQ(TToolWindowBase::Tag(b), editionButtons ? 1 : 0);
    }
    EXPECT_FALSE(window_->ComboBox1->isEnabled());
    // Every timer of the window must be stopped, not only Timer7.
    for (const QTimer* t : window_->findChildren<QTimer*>()) EXPECT_FALSE(t->isActive());
  }

  testing::ScriptedDialogs dialogs_;
  std::unique_ptr<sim::SimController> controller_;
  std::unique_ptr<TfmWindows_Trivane_Set> window_;
};

TEST_F(RecogniseWorkflow, StartingTheStepDisablesControlsAndPolls) {
  // The delayed answer keeps the step under way long enough to see the state it starts in.
  controller_->SetDelay(kVersionCode, kAnswerDelay);
  QTest::mouseClick(window_->Button8, Qt::LeftButton);
  EXPECT_EQ(Info(), QStringLiteral("Odczyt numeru wersji Trivane-a ..."));
  EXPECT_TRUE(window_->Timer7->isActive());
  EXPECT_EQ(window_->ProgressBar1->value(), 0);
  // A communication task exists while the step runs.
  EXPECT_NE(window_->CommTask, nullptr);
  for (const QWidget* w :
       {static_cast<QWidget*>(window_->Edit1), static_cast<QWidget*>(window_->Button8),
        static_cast<QWidget*>(window_->Button9), static_cast<QWidget*>(window_->CheckBox1),
        static_cast<QWidget*>(window_->Memo2)}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  // The answer arrives within the read time-out, so the step ends in success.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Timer7->isActive(); }, kStepWaitMs));
  EXPECT_EQ(Info(), QStringLiteral("V4.1.0 KVAC"));
}

// A realization, the target edition it should select and the info text it should show.
struct EditionCase {
  const char* realization;
  const char* combo;  // empty: no item
  const char* info;
};

// Names the case by its realization in failure output.
void PrintTo(const EditionCase& c, std::ostream* os) {
  *os << c.realization;
}

class RecogniseEdition : public RecogniseWorkflow,
                         public ::testing::WithParamInterface<EditionCase> {
 protected:
  // Replaces the fixture's KVAC start with the parameter's realization.
  void SetUp() override {
    testing::OffscreenApp();
    StartController(GetParam().realization);
  }
};

TEST_P(RecogniseEdition, SetsTargetEditionAndUnlocksEditionButtons) {
  Recognise();
  const EditionCase& c = GetParam();
  EXPECT_EQ(Info(), QString::fromUtf8(c.info));
  EXPECT_EQ(window_->ComboBox1->currentText(), QString::fromUtf8(c.combo));
  // An empty combo text means that no item is selected at all, not an empty one.
  EXPECT_EQ(window_->ComboBox1->currentIndex() >= 0, *c.combo != '\0');
  ExpectIdle(*c.combo != '\0');
  EXPECT_EQ(controller_->RequestCount(kVersionCode), 1u);
}

// KVAC selects KVA and KVB-1000 selects KVB; XYZ selects nothing and shows the error.
INSTANTIATE_TEST_SUITE_P(Realizations, RecogniseEdition,
                         ::testing::Values(EditionCase{"KVAC", "KVA", "V4.1.0 KVAC"},
                                           EditionCase{"KVB-1000", "KVB", "V4.1.0 KVB-1000"},
                                           EditionCase{"XYZ", "",
                                                       "Błąd: nierozpoznana wersja trivane-a."}));

// A second recognition whose realization matches no edition clears the target but leaves the
// buttons unlocked by the first.
TEST_F(RecogniseWorkflow, UnknownRealizationClearsTargetButKeepsUnlockedButtons) {
  Recognise();
  ASSERT_EQ(window_->ComboBox1->currentText(), QStringLiteral("KVA"));
  TTrivaneVersion identity = controller_->Identity();
  // Zeroing first matters: copying "ABC" over "KVAC" alone would leave its fourth character
  // behind.
  std::fill(std::begin(identity.Realization), std::end(identity.Realization), 0);
  std::copy_n("ABC", 3, identity.Realization);
  // The next version answer carries the changed identity.
  controller_->SetIdentity(identity);
  Recognise();
  EXPECT_EQ(Info(), QStringLiteral("Błąd: nierozpoznana wersja trivane-a."));
  EXPECT_EQ(window_->ComboBox1->currentIndex(), -1);
  ExpectIdle(true);
}

struct FailureCase {
  const char* name;
  sim::FaultMode fault;
  const char* password;
  const char* info;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class RecogniseFailure : public RecogniseWorkflow,
                         public ::testing::WithParamInterface<FailureCase> {};

// Every failure is reported in the info text, selects no edition and leaves the edition buttons
// locked.
TEST_P(RecogniseFailure, ShowsTheReadMessageAndReenablesControls) {
  const FailureCase& c = GetParam();
  controller_->SetFault(kVersionCode, c.fault);
  // Only the WrongPassword case differs from the simulator's 1234.
  window_->Edit3->setText(QString::fromUtf8(c.password));
  Recognise();
  EXPECT_EQ(Info(), QString::fromUtf8(c.info));
  EXPECT_EQ(window_->ComboBox1->currentIndex(), -1);
  ExpectIdle(false);
}

// NoAnswer and a closed connection both read as no answer. A refusal, a wrong password, a wrong
// length or a wrong code all read as a communication error.
INSTANTIATE_TEST_SUITE_P(
    Faults, RecogniseFailure,
    ::testing::Values(FailureCase{"NoAnswer", sim::FaultMode::NoAnswer, "1234",
                                  "Błąd: trivane nie odpowiada."},
                      FailureCase{"ClosedConnection", sim::FaultMode::CloseConnection, "1234",
                                  "Błąd: trivane nie odpowiada."},
                      FailureCase{"Refused", sim::FaultMode::Refuse, "1234",
                                  "Błąd: błąd komunikacji ze trivane-em."},
                      FailureCase{"WrongPassword", sim::FaultMode::None, "4321",
                                  "Błąd: błąd komunikacji ze trivane-em."},
                      FailureCase{"WrongLength", sim::FaultMode::WrongLength, "1234",
                                  "Błąd: błąd komunikacji ze trivane-em."},
                      FailureCase{"WrongCode", sim::FaultMode::WrongCode, "1234",
                                  "Błąd: błąd komunikacji ze trivane-em."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(RecogniseWorkflow, NothingListeningIsNoAnswer) {
  // Replaces the window with one aimed at a port where nothing listens.
  OpenWindow(ClosedPort());
  Recognise();
  EXPECT_EQ(Info(), QStringLiteral("Błąd: trivane nie odpowiada."));
  ExpectIdle(false);
}

// A failed recognition after a successful one leaves the chosen edition and its buttons as they
// were.
TEST_F(RecogniseWorkflow, FailureAfterRecognitionKeepsEditionButtons) {
  Recognise();
  controller_->SetFault(kVersionCode, sim::FaultMode::Refuse);
  Recognise();
  EXPECT_EQ(Info(), QStringLiteral("Błąd: błąd komunikacji ze trivane-em."));
  EXPECT_EQ(window_->ComboBox1->currentText(), QStringLiteral("KVA"));
  ExpectIdle(true);
}

TEST_F(RecogniseWorkflow, PortFieldIsReadAgainForEveryTask) {
  Recognise();
  ASSERT_EQ(Info(), QStringLiteral("V4.1.0 KVAC"));
  // Only the port field changes, and the next task must use the new value.
  window_->Edit2->setText(QString::number(ClosedPort()));
  Recognise();
  EXPECT_EQ(Info(), QStringLiteral("Błąd: trivane nie odpowiada."));
  // One engine for the window's life, one worker per address.
  EXPECT_EQ(window_->CommTask->WorkerCount(), 2u);
}

// With no answer coming, the step is still waiting when the window is closed.
TEST_F(RecogniseWorkflow, ClosingWhileTheStepRunsStopsTimerAndEngine) {
  controller_->SetFault(kVersionCode, sim::FaultMode::NoAnswer);
  QTest::mouseClick(window_->Button8, Qt::LeftButton);
  // Waiting for the request to arrive puts the close in the middle of the wait, not before the
  // request is sent.
  ASSERT_TRUE(QTest::qWaitFor([this] { return controller_->RequestCount(kVersionCode) == 1; },
                              kStepWaitMs));
  ASSERT_TRUE(window_->Timer7->isActive());
  window_->close();
  EXPECT_FALSE(window_->Timer7->isActive());
  EXPECT_EQ(window_->CommTask, nullptr);
  // The info text must not change after close, which shows no late result is displayed.
  const QString info = Info();
  QTest::qWait(300);
  EXPECT_EQ(Info(), info);
  for (const QTimer* t : window_->findChildren<QTimer*>()) EXPECT_FALSE(t->isActive());
}

TEST_F(RecogniseWorkflow, DestroyingWhileTheStepRunsWaitsForTheWorker) {
  controller_->SetFault(kVersionCode, sim::FaultMode::NoAnswer);
  QTest::mouseClick(window_->Button8, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return controller_->RequestCount(kVersionCode) == 1; },
                              kStepWaitMs));
  window_.reset();  // sanitizer builds catch a worker or timer outliving the window
  // Gives any queued event from a worker or timer the chance to run after the window is gone.
  QTest::qWait(200);
}

}  // namespace
}  // namespace trivane
