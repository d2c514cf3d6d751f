// The firmware update window against a simulated controller that restarts after the update
// command: the check and what it enables, the conversion box across editions, and a KVA update
// with the real restart wait.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/frame.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "timer_chain.h"
#include "windows/windows_update.h"

namespace trivane::testing {
namespace {

// A KVA update moves about 2400 pages at one per 10 ms worker pass, then waits 10 s.
constexpr int kUpdateWaitMs = 90000;
// How much earlier than its interval a timer may be seen to fire.
constexpr int kTimerSlackMs = 200;

using Clock = std::chrono::steady_clock;

class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    ASSERT_TRUE(dir_.isValid());
    sim::SimOptions options;
    options.port = 0;
    options.version = "V4.1.0";
    options.switchLetter = 'e';
    options.restartMs = 50;
    controller_ = std::make_unique<sim::SimController>(options);
    ASSERT_TRUE(controller_->Start());
    TToolContext context;
    context.Dialogs = &dialogs_;
    context.Transport = QuickTimeouts();
    context.FlashImages = &flash_;
    context.WorkDir = dir_.path().toStdString();
    context.Presets = TConnectionPresets{u"127.0.0.1", std::u16string(), u"1234"};
    const std::string port = std::to_string(controller_->Port());
    context.Presets.Port.assign(port.begin(), port.end());
    window_ = std::make_unique<TfmWindows_Update>(context);
    window_->show();
  }

  std::vector<QTimer*> Timers() const {
    const auto& w = *window_;
    return {w.Timer1, w.Timer2, w.Timer3, w.Timer4,  w.Timer5,  w.Timer6,
            w.Timer7, w.Timer8, w.Timer9, w.Timer10, w.Timer11, w.Timer12};
  }
  // Presses the button and waits until no step timer runs, noting what was seen on the way.
  void Run(QPushButton* button, int waitMs = 10000) {
    ASSERT_TRUE(PressAndWaitForChain(button, Timers(), waitMs, [this] {
      maxActive_ = std::max(maxActive_, ActiveTimers(Timers()));
      if (window_->Timer7->isActive()) restartWait_ = window_->Timer7->interval();
      if (!window_->Button1->isEnabled()) sawDisabled_ = true;
    }));
  }

  void SetIdentity(const char* realization, char jumper) {
    TTrivaneVersion identity = controller_->Identity();
    std::fill(std::begin(identity.Realization), std::end(identity.Realization), 0);
    std::copy_n(realization, 4, identity.Realization);
    identity.Switch[0] = static_cast<std::uint8_t>(jumper);
    controller_->SetIdentity(identity);
  }

  QString Info() const { return window_->SInfo->text(); }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  TFlashImages flash_{EmbeddedResources()};
  std::unique_ptr<sim::SimController> controller_;
  std::unique_ptr<TfmWindows_Update> window_;
  int maxActive_ = 0;
  int restartWait_ = 0;
  bool sawDisabled_ = false;
};

TEST_F(UpdateWindowTest, ChecksChooseTheWorkflowAndKeepTheConversionBoxOfAKvaController) {
  // A KVB controller: no configuration to convert.
  SetIdentity("KVBC", 'e');
  Run(window_->Button1);
  EXPECT_EQ(Info(), QStringLiteral("TriVane \"KVB\" jest gotowy do aktualizacji."));
  EXPECT_FALSE(sawDisabled_) << "the check leaves the controls as they are";
  EXPECT_TRUE(window_->Button2->isEnabled());
  EXPECT_EQ(TfmWindows_Update::Tag(window_->Button2), 2);
  EXPECT_FALSE(window_->CheckBox1->isEnabled());
  EXPECT_FALSE(window_->CheckBox1->isChecked());

  // A KVA controller checked next gets the box back as the operator had it.
  SetIdentity("KVAC", 'e');
  Run(window_->Button1);
  EXPECT_EQ(Info(), QStringLiteral("TriVane \"KVA\" jest gotowy do aktualizacji."));
  EXPECT_EQ(TfmWindows_Update::Tag(window_->Button2), 1);
  EXPECT_TRUE(window_->CheckBox1->isEnabled());
  EXPECT_TRUE(window_->CheckBox1->isChecked());

  // A check that runs leaves no way to the workflow the previous one chose.
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  EXPECT_TRUE(window_->Timer1->isActive());
  EXPECT_FALSE(window_->Button2->isEnabled());
  Run(window_->Button1);
  EXPECT_TRUE(window_->Button2->isEnabled());

  // A board swapped in at the same address and refused must not get the last board's workflow.
  SetIdentity("KVAC", 'A');
  Run(window_->Button1);
  EXPECT_EQ(Info(), QStringLiteral("Brak zwory odblokowującej programowanie trivane-a."));
  EXPECT_FALSE(window_->Button2->isEnabled());
  EXPECT_EQ(TfmWindows_Update::Tag(window_->Button2), 0);
  SetIdentity("KVAC", 'e');

  // Two presses at once: both tasks are queued, only the newest is polled, one timer runs.
  const auto versions = controller_->RequestCount(Code(Cmd::Version));
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  Run(window_->Button1);
  EXPECT_EQ(maxActive_, 1);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return controller_->RequestCount(Code(Cmd::Version)) == versions + 2; }, 5000));

  // Another address, port or password needs a new check.
  QTest::keyClicks(window_->Edit3, QStringLiteral("5"));
  EXPECT_FALSE(window_->Button2->isEnabled());

  // Nor does a check count when the fields were edited while it ran, even back to the same text.
  QTest::keyClick(window_->Edit3, Qt::Key_Backspace);
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  QTest::keyClicks(window_->Edit1, QStringLiteral("9"));
  QTest::keyClick(window_->Edit1, Qt::Key_Backspace);
  ASSERT_TRUE(QTest::qWaitFor([this] { return ActiveTimers(Timers()) == 0; }, 10000));
  EXPECT_EQ(Info(), QStringLiteral("TriVane \"KVA\" jest gotowy do aktualizacji."));
  EXPECT_FALSE(window_->Button2->isEnabled());
}

TEST_F(UpdateWindowTest, TheOperatorsHandOnTheConversionBoxOutlastsAKvbCheck) {
  // Box cleared, KVB check, KVB update (refused here, which ends it as quickly), box ticked by
  // hand: the next KVA check keeps the tick.
  QTest::mouseClick(window_->CheckBox1, Qt::LeftButton);
  ASSERT_FALSE(window_->CheckBox1->isChecked());
  SetIdentity("KVBC", 'e');
  Run(window_->Button1);
  ASSERT_TRUE(window_->Button2->isEnabled()) << Info().toStdString();
  controller_->SetFault(Code(Cmd::PageWrite), sim::FaultMode::Refuse);
  Run(window_->Button2);
  EXPECT_EQ(Info(), QStringLiteral("Błąd: błąd komunikacji ze trivane-em."));
  ASSERT_TRUE(window_->CheckBox1->isEnabled());
  QTest::mouseClick(window_->CheckBox1, Qt::LeftButton);
  ASSERT_TRUE(window_->CheckBox1->isChecked());

  controller_->ClearFaults();
  SetIdentity("KVAC", 'e');
  Run(window_->Button1);
  EXPECT_EQ(TfmWindows_Update::Tag(window_->Button2), 1);
  EXPECT_TRUE(window_->CheckBox1->isEnabled());
  EXPECT_TRUE(window_->CheckBox1->isChecked());
}

TEST_F(UpdateWindowTest, KvaUpdateStartedDuringACheckWaitsTheFullRestartAndEndsEmpty) {
  const std::vector<std::uint8_t> config(kKVAConfigSize, 0x5A);
  const std::vector<std::uint8_t> texts(kKVATextSize, 0x41);
  ASSERT_TRUE(controller_->SetKVAConfigImage(config));
  ASSERT_TRUE(controller_->SetKVATextImage(texts));
  Run(window_->Button1);
  ASSERT_TRUE(window_->Button2->isEnabled()) << Info().toStdString();
  window_->CheckBox1->setChecked(false);

  // A second check is still polling when the update starts. The button is disabled by then, so
  // the handler is called as a click that got through would call it.
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  ASSERT_TRUE(window_->Timer1->isActive());
  ASSERT_TRUE(QMetaObject::invokeMethod(window_.get(), "Button2Click"));
  // The restart wait, timed from the first turn its timer is seen running to the first it is not.
  Clock::time_point waitStart{};
  Clock::time_point waitEnd{};
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        maxActive_ = std::max(maxActive_, ActiveTimers(Timers()));
        if (!window_->Button1->isEnabled()) sawDisabled_ = true;
        if (window_->Timer7->isActive()) {
          restartWait_ = window_->Timer7->interval();
          if (waitStart == Clock::time_point{}) waitStart = Clock::now();
        } else if (waitStart != Clock::time_point{} && waitEnd == Clock::time_point{}) {
          waitEnd = Clock::now();
        }
        return ActiveTimers(Timers()) == 0;
      },
      kUpdateWaitMs));
  EXPECT_EQ(Info(), QStringLiteral("Aktualizacja zakończona."));
  EXPECT_TRUE(sawDisabled_);
  EXPECT_EQ(maxActive_, 1);
  EXPECT_EQ(restartWait_, 10000);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd - waitStart).count(),
            kKvaRestartWaitMs - kTimerSlackMs);
  EXPECT_EQ(window_->ProgressBar1->maximum(), 614400);
  EXPECT_EQ(window_->ProgressBar1->value(), 614400);
  EXPECT_EQ(controller_->UpdateStarts(), 1u);
  // Nothing was read, so nothing is carried across or kept.
  EXPECT_EQ(controller_->KVAConfigImage(), std::vector<std::uint8_t>(kKVAConfigSize, 0));
  EXPECT_EQ(controller_->KVATextImage(), std::vector<std::uint8_t>(kKVATextSize, 0));
  EXPECT_FALSE(QDir(dir_.path()).exists(QStringLiteral("Kopie_konfiguracji")));
  // Every update needs a new check.
  EXPECT_FALSE(window_->Button2->isEnabled());
  EXPECT_TRUE(window_->Button1->isEnabled());
  EXPECT_TRUE(window_->CheckBox1->isEnabled());
}

}  // namespace
}  // namespace trivane::testing
