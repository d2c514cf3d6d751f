// The expansion module window against a simulated controller on loopback: what a press of
// "Programuj" sends, the three result dialogs, the refused speed (also while a task runs),
// pressing again while a task runs, and closing the window while Timer1 runs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "link/frame.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "sim/sim_controller.h"
#include "support/loopback.h"
#include "windows/windows_exmv3_set.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first of four consecutive save codes; ExtSaveRequests sums the counts for kExtSave0 to
// kExtSave0 + 3.
constexpr std::uint8_t kExtSave0 = Code(Cmd::ExtSave0);
// Far above one exchange (or the quick read time-out), far below the test time-out.
constexpr int kTaskWaitMs = 10000;

// Each case gets its own simulator on a free loopback port and a window whose presets point at it.
// Dialogs are captured by ScriptedDialogs instead of shown.
class Exmv3Window : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::OffscreenApp();
    controller_ = testing::StartSimulator();
    ASSERT_NE(controller_, nullptr);
    TToolContext context;
    context.Dialogs = &dialogs_;
    context.Transport = testing::QuickTimeouts();
    // The port number is turned into UTF-16 one character at a time, which works because decimal
    // digits are ASCII.
    const std::string port = std::to_string(controller_->Port());
    context.Presets =
        TConnectionPresets{u"127.0.0.1", std::u16string(port.begin(), port.end()), u"1234"};
    window_ = std::make_unique<TfmWindows_Exmv3_Set>(context);
    window_->show();
  }

  // Presses "Programuj" and waits until Timer1 has stopped.
  void Program() {
    QTest::mouseClick(window_->Button1, Qt::LeftButton);
    // Timer1 stopping marks the end of the task; the ASSERT aborts the rest of the case if that
    // takes longer than kTaskWaitMs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Timer1->isActive(); }, kTaskWaitMs));
  }

  std::uint64_t ExtSaveRequests() const {
    std::uint64_t n = 0;
    // Counts requests under any of the four save codes, so a record sent under an unexpected one
    // of them still shows up.
    for (std::uint8_t m = 0; m < 4; ++m) n += controller_->RequestCount(kExtSave0 + m);
    return n;
  }

  // Exactly one dialog must have been shown; a second one fails the size check even if the first
  // has the right text.
  void ExpectOneMessage(TMessageKind kind, const QString& text) const {
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Kind, kind);
    EXPECT_EQ(dialogs_.Messages[0].Text, text);
  }

  testing::ScriptedDialogs dialogs_;
  std::unique_ptr<sim::SimController> controller_;
  std::unique_ptr<TfmWindows_Exmv3_Set> window_;
};

TEST_F(Exmv3Window, ControlsTheirItemsAndPresets) {
  const auto titles = [this] {
    QStringList list;
    for (const QGroupBox* box : window_->findChildren<QGroupBox*>()) list << box->title();
    return list;
  }();
  // Group titles are looked up by their text rather than by widget, so their order and parents do
  // not matter.
  for (const char* title :
       {"Ustawienia wejść analogowych modułu", "Tryb pracy wejścia 1", "Tryb pracy wejścia 3",
        "Tryb pracy portów cyfrowych 3 do 6 modułu", "Mapowanie wyjść analogowych modułu",
        "Ustawienia portu szeregowego modułu", "Ustawienia ogólne modułu", "Trivane"}) {
    EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
  }
  QStringList labels;
  for (const QLabel* label : window_->findChildren<QLabel*>()) labels << label->text();
  for (const char* label :
       {"Numer 1 ROM DS18B20", "Numer 2 ROM DS18B20", "Port 3 modułu", "Port 6 modułu", "Wyjście 1",
        "Wyjście 8", "Tryb pracy portu", "Prędkość bodów", "Bity danych", "Parzystość",
        "Bity stopu", "Zaprogramuj jako moduł numer:", "Modul"}) {
    EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
  }
  EXPECT_EQ(window_->ComboBox3->itemText(6), QStringLiteral("Identyfikacja (MP) DS1990A"));
  EXPECT_EQ(window_->ComboBox7->itemText(1), QStringLiteral("Modulator PWM"));
  // 21 items, of which index 16 and index 19 are checked below.
  ASSERT_EQ(window_->ComboBox15->count(), 21);
  EXPECT_EQ(window_->ComboBox15->currentText(), QStringLiteral("Wyłączone"));
  EXPECT_EQ(window_->ComboBox15->itemText(16), QStringLiteral("DMX Kanał 16"));
  EXPECT_EQ(window_->ComboBox15->itemText(19), QStringLiteral("PWM Port 5"));
  EXPECT_EQ(window_->ComboBox16->itemText(2), QStringLiteral("Port DMX"));
  EXPECT_EQ(window_->ComboBox17->currentText(), QStringLiteral("8"));
  EXPECT_EQ(window_->ComboBox18->itemText(4), QStringLiteral("Space"));
  EXPECT_EQ(window_->ComboBox19->itemText(1), QStringLiteral("1.5"));
  EXPECT_EQ(window_->ComboBox20->count(), 4);
  EXPECT_EQ(window_->Edit7->text(), QStringLiteral("9600"));
  EXPECT_EQ(window_->Label1->text(), QStringLiteral("Wersja oprogramowania"));
  EXPECT_EQ(window_->Label2->text(), QStringLiteral("Numer seryjny"));
  for (QLineEdit* rom : {window_->Edit1, window_->Edit2, window_->Edit3, window_->Edit4,
                         window_->Edit5, window_->Edit6}) {
    EXPECT_EQ(rom->text(), QStringLiteral("0000000000000000"));
  }
  // Typing 18 characters into a ROM field keeps only the first 16.
  window_->Edit4->clear();
  QTest::keyClicks(window_->Edit4, QStringLiteral("0123456789ABCDEF01"));
  EXPECT_EQ(window_->Edit4->text(), QStringLiteral("0123456789ABCDEF"));
  EXPECT_EQ(window_->Timer1->interval(), 100);
}

// Every choice below moves away from its default, so each sets a byte of the record; all other
// bytes must stay 0.
TEST_F(Exmv3Window, APressWritesTheChosenRecordToTheChosenModule) {
  window_->ComboBox3->setCurrentIndex(2);  // input 3: "Temperatura DS18B20"
  window_->Edit1->setText(QStringLiteral("28FF6A"));
  window_->Edit6->setText(QStringLiteral("28G1"));
  window_->ComboBox6->setCurrentIndex(1);    // port 5: PWM
  window_->ComboBox10->setCurrentIndex(19);  // output 3: "PWM Port 5"
  window_->ComboBox15->setCurrentIndex(16);  // output 8: "DMX Kanał 16"
  window_->ComboBox16->setCurrentIndex(1);   // RS485
  window_->Edit7->setText(QStringLiteral("19200"));
  window_->ComboBox18->setCurrentIndex(1);  // Even
  window_->ComboBox19->setCurrentIndex(1);  // "1.5"
  window_->ComboBox20->setCurrentIndex(2);  // programmed as module 3
  window_->ComboBox21->setCurrentIndex(3);  // sent to module 4

  // Clicked directly rather than through Program, so the controls can be checked while Timer1
  // still runs.
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  // Nothing is disabled while the task runs.
  EXPECT_TRUE(window_->Timer1->isActive());
  EXPECT_TRUE(window_->Button1->isEnabled());
  EXPECT_TRUE(window_->Edit7->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Timer1->isActive(); }, kTaskWaitMs));

  ExpectOneMessage(TMessageKind::Information,
                   QStringLiteral("Ustawienia zostały przekazane do Trivane-a."));
  // The record starts from all zeros, and only the fields chosen above are filled in.
  Bytes expected(kExm16Size, 0);
  expected[2] = 2;
  // "28FF6A" becomes the bytes 0x28, 0xFF, 0x6A from offset 3 on; the rest of that ROM field stays
  // 0.
  const Bytes rom1{0x28, 0xFF, 0x6A};
  std::copy(rom1.begin(), rom1.end(), expected.begin() + 3);
  // "28G1" yields only 0x28: from the pair holding the non-hex "G" onward, the field stays 0.
  expected[43] = 0x28;  // input 3, second ROM code
  expected[53] = 1;
  expected[57] = 254;
  expected[62] = 16;
  expected[63] = 1;
  // The speed is stored low byte first: 19200 = 0x4B00 gives 0x00 at offset 64 and 0x4B at offset
  // 65.
  expected[64] = 0x00;
  expected[65] = 0x4B;
  expected[66] = 1;  // data bits "8"
  expected[67] = 1;
  expected[68] = 1;
  expected[69] = 2;
  // ComboBox21 index 3 chose the destination, so the record is looked up as module 3 in the
  // simulator.
  const auto written = controller_->ExpansionModule(3);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(Bytes(written->begin(), written->end()), expected);
  // One request with code 0x23 and one save request make up the whole exchange.
  EXPECT_EQ(controller_->RequestCount(0x23), 1u);
  EXPECT_EQ(ExtSaveRequests(), 1u);
  // A task was numbered, so Id is above zero after the press.
  EXPECT_GT(window_->Id, 0);
}

struct DialogCase {
  const char* name;
  sim::FaultMode fault;
  TMessageKind kind;
  const char* text;
};

// Combines the fixture with a parameter, so each DialogCase runs against a fresh simulator and
// window.
class Exmv3WindowDialogs : public Exmv3Window, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Exmv3WindowDialogs, TheOutcomeIsOneDialog) {
  const DialogCase& c = GetParam();
  // Only kExtSave0 is faulted, so requests under other codes are answered normally.
  controller_->SetFault(kExtSave0, c.fault);
  Program();
  ExpectOneMessage(c.kind, QString::fromUtf8(c.text));
  EXPECT_FALSE(window_->Timer1->isActive());
}

// The name field becomes the case's name in the listing. NoAnswer ends in a warning; a refused or
// wrongly coded answer ends in an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exmv3WindowDialogs,
    ::testing::Values(DialogCase{"NoAnswer", sim::FaultMode::NoAnswer, TMessageKind::Warning,
                                 "Błąd, Trivane nie odpowiada."},
                      DialogCase{"Refused", sim::FaultMode::Refuse, TMessageKind::Error,
                                 "Błąd komunikacji ze Trivane-em."},
                      DialogCase{"WrongAnswer", sim::FaultMode::WrongCode, TMessageKind::Error,
                                 "Błąd komunikacji ze Trivane-em."}),
    [](const auto& info) { return std::string(info.param.name); });

// 115200 is above 65535, the largest speed the two-byte field can hold.
TEST_F(Exmv3Window, ASpeedOutsideTheFieldIsRefusedBeforeAnythingIsSent) {
  window_->Edit7->setText(QStringLiteral("115200"));
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  ExpectOneMessage(TMessageKind::Warning,
                   QStringLiteral("Błąd: prędkość bodów musi być liczbą od 0 do 65535."));
  EXPECT_FALSE(window_->Timer1->isActive());
  EXPECT_FALSE(controller_->ExpansionModule(0).has_value());
  // Gives anything that might have been sent time to reach the simulator before the counters are
  // read.
  QTest::qWait(300);
  EXPECT_EQ(ExtSaveRequests(), 0u);
  // Not even a connection is made, so the check comes before any network work.
  EXPECT_EQ(controller_->ConnectionsAccepted(), 0u);
}

TEST_F(Exmv3Window, PressingAgainFollowsOnlyTheNewestTask) {
  // The 200 ms delay keeps the first task under way while the second press is made.
  controller_->SetDelay(kExtSave0, std::chrono::milliseconds(200));
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  // Read right after the first press, so the two tasks can be told apart.
  const std::int32_t first = window_->Id;
  window_->Edit7->setText(QStringLiteral("4800"));
  // The second press starts a new task while the first is still waiting; Program then waits for
  // Timer1 to stop.
  Program();
  EXPECT_NE(window_->Id, first);
  ExpectOneMessage(TMessageKind::Information,
                   QStringLiteral("Ustawienia zostały przekazane do Trivane-a."));
  // Both records reached the simulator, yet only one outcome dialog was shown.
  EXPECT_EQ(controller_->RequestCount(kExtSave0), 2u);
  const auto written = controller_->ExpansionModule(0);
  ASSERT_TRUE(written.has_value());
  // Both records went to module 0, and the one holding 4800 is what remains there.
  EXPECT_EQ((*written)[64], 0xC0);  // 4800 = 0x12C0, the newest record
  EXPECT_EQ((*written)[65], 0x12);
}

// A message box that keeps the window's timers running while it is open, as a modal one does,
// and counts how many are open at once.
class ModalDialogs final : public TDialogs {
 public:
  // Records the message, then spins the event loop for kOpenMs through qWait. The window's timers
  // and queued results keep running, as under a modal box.
  void ShowMessage(QWidget*, TMessageKind kind, const QString& text) override {
    Messages.push_back({kind, text});
    // open_ rises before the wait and falls after it, so a second box shown from inside the wait
    // would make MostOpen 2.
    ++open_;
    MostOpen = std::max(MostOpen, open_);
    QTest::qWait(kOpenMs);
    --open_;
  }
  QString OpenFileName(QWidget*, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  bool InputQuery(QWidget*, const QString&, const QString&, QString&) override { return false; }

  // Long enough for a task under way to end while the box is open.
  static constexpr int kOpenMs = 1500;
  // Every message in the order shown, whether or not its box is still open.
  std::vector<testing::ScriptedDialogs::Message> Messages;
  int MostOpen = 0;

 private:
  int open_ = 0;
};

// Uses a window built on the stack with ModalDialogs instead of the fixture's window, so a message
// box holds the click for 1500 ms while timers run.
TEST_F(Exmv3Window, ARefusedSpeedStopsFollowingTheTaskBeforeIt) {
  ModalDialogs modal;
  TToolContext context;
  context.Dialogs = &modal;
  context.Transport = testing::QuickTimeouts();
  const std::string port = std::to_string(controller_->Port());
  context.Presets =
      TConnectionPresets{u"127.0.0.1", std::u16string(port.begin(), port.end()), u"1234"};
  TfmWindows_Exmv3_Set window(context);
  // 300 ms is well inside the 1500 ms the refusal box stays open, so the first task ends while the
  // box is up.
  controller_->SetDelay(kExtSave0, std::chrono::milliseconds(300));
  QTest::mouseClick(window.Button1, Qt::LeftButton);
  ASSERT_TRUE(window.Timer1->isActive());
  // 70000 is above 65535, so it is refused before anything is sent.
  window.Edit7->setText(QStringLiteral("70000"));
  QTest::mouseClick(window.Button1, Qt::LeftButton);
  // Checked after the box has closed: the refusal stopped Timer1, so the first task's end is no
  // longer followed.
  EXPECT_FALSE(window.Timer1->isActive());
  // The first task ended while the box was open, yet raised no second box.
  EXPECT_EQ(modal.MostOpen, 1);
  ASSERT_EQ(modal.Messages.size(), 1u);
  EXPECT_EQ(modal.Messages[0].Kind, TMessageKind::Warning);
  // The first task still reached the module; only its dialog is gone.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return controller_->ExpansionModule(0).has_value(); }, kTaskWaitMs));
}

// The 200 ms delay keeps the task under way when the window is closed.
TEST_F(Exmv3Window, ClosingWhileTimer1RunsLeavesNothingFiring) {
  controller_->SetDelay(kExtSave0, std::chrono::milliseconds(200));
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  ASSERT_TRUE(window_->Timer1->isActive());
  window_->close();
  EXPECT_FALSE(window_->Timer1->isActive());
  // Closing releases the communication engine as well as stopping Timer1.
  EXPECT_EQ(window_->CommTask, nullptr);
  // Longer than the delay, so the abandoned task has had time to end; any result it reported would
  // show by now.
  QTest::qWait(500);
  EXPECT_FALSE(window_->Timer1->isActive());
  EXPECT_TRUE(dialogs_.Messages.empty());
  // The abandoned task is not taken up again by a later press that queues nothing.
  window_->Edit7->setText(QStringLiteral("70000"));
  // An invalid speed queues nothing, so a running Timer1 after this press could only mean the old
  // task was being followed again.
  QTest::mouseClick(window_->Button1, Qt::LeftButton);
  EXPECT_FALSE(window_->Timer1->isActive());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Kind, TMessageKind::Warning);
}

}  // namespace
}  // namespace trivane
