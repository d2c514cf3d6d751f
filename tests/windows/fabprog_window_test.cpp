/*
 * Drives the factory programming window through its buttons and lists. The programmer port is
 * bound, through the TRIVANE_COM1 environment variable, to a bootloader simulator's
 * pseudo-terminal, and in the database cases TRIVANE_DB_PORT points at a test database.
 * Button3Click (serial asked through the input dialog) or Button1Click (serial taken from the
 * database) fills the serial and MAC fields. Choose then sets language, realization and subtype
 * and calls ComboBoxChange, which enables Button2; Button2Click starts the run, and RunToEnd
 * processes events until Busy turns false. Dialogs are scripted, flash images come from the
 * embedded resources, and the database cases skip themselves when no test database is configured.
 */
#include "windows/windows_fabprog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/presets.h"
#include "link/utf16.h"
#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "support/factory_bench.h"
#include "support/loopback.h"
#include "windows/tool_context.h"

namespace trivane {
namespace {

using Clock = std::chrono::steady_clock;
// Upper bound on a whole programming run; RunToEnd and the close cases stop waiting after it.
constexpr auto kRunDeadline = std::chrono::seconds(90);

class FabProgWindow : public ::testing::Test {
 protected:
  // OffscreenApp runs before any widget is made. The context points at the fixture's own dialogs
  // and images, so both outlive every window made in a case.
  FabProgWindow() : images_(EmbeddedResources()) {
    testing::OffscreenApp();
    context_.Dialogs = &dialogs_;
    context_.FlashImages = &images_;
    context_.Transport = testing::QuickTimeouts();
  }
  // Each case sets these anew; clearing them keeps one case's simulator path or database port from
  // reaching the next.
  ~FabProgWindow() override {
    unsetenv("TRIVANE_COM1");
    unsetenv("TRIVANE_DB_PORT");
  }

  // The programmer port COM1: is the bootloader simulator's pseudo-terminal.
  static void PlugProgrammer(const bootsim::BootSimulator& chip) {
    setenv("TRIVANE_COM1", chip.SlavePath().c_str(), 1);
  }

  // ComboBoxChange is called directly once all three texts are set, so the window re-reads the
  // lists with all of them in place.
  static void Choose(TfmWindows_FabProg& window, const QString& realization) {
    window.ComboBox2->setCurrentText(QStringLiteral("PL"));
    window.ComboBox3->setCurrentText(realization);
    window.ComboBox4->setCurrentText(QStringLiteral("M1Q"));
    window.ComboBoxChange();
  }

  static bool RunToEnd(TfmWindows_FabProg& window) {
    const auto deadline = Clock::now() + kRunDeadline;
    // Events are processed in slices of up to 20 ms, with a 5 ms sleep between slices, until Busy
    // ends or kRunDeadline passes.
    while (window.Busy() && Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // True only if the run ended; a run still busy at the deadline gives false.
    return !window.Busy();
  }

  static void ExpectButtons(const TfmWindows_FabProg& window, bool prepare, bool program,
                            bool refresh) {
    EXPECT_EQ(window.Button1->isEnabled(), prepare);
    EXPECT_EQ(window.Button2->isEnabled(), program);
    EXPECT_EQ(window.Button3->isEnabled(), refresh);
  }

  testing::ScriptedDialogs dialogs_;
  TFlashImages images_;
  TToolContext context_;
};

TEST_F(FabProgWindow, OpensIdleWithTheBenchPresets) {
  TfmWindows_FabProg window(context_);
  // Sixteen ports, COM1: to COM16:, with the first one selected.
  ASSERT_EQ(window.ComboBox1->count(), 16);
  EXPECT_EQ(window.ComboBox1->itemText(0), QStringLiteral("COM1:"));
  EXPECT_EQ(window.ComboBox1->itemText(15), QStringLiteral("COM16:"));
  EXPECT_EQ(window.ComboBox1->currentText(), QStringLiteral("COM1:"));
  EXPECT_EQ(window.Edit4->text(), QStringLiteral("192.168.0.41"));
  EXPECT_EQ(window.Edit5->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.Edit3->text(), QString::fromStdU16String(kPresetPassword));
  // Eight characters, the length of a serial such as N0123WIX.
  EXPECT_EQ(window.Edit6->maxLength(), 8);
  EXPECT_FALSE(window.Edit6->isEnabled());
  EXPECT_FALSE(window.Edit7->isEnabled());
  // The three lists start with nothing chosen and disabled.
  for (const QComboBox* list : {window.ComboBox2, window.ComboBox3, window.ComboBox4}) {
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(list->isEnabled());
  }
  EXPECT_EQ(window.ComboBox3->count(), 4);
  EXPECT_EQ(window.ComboBox4->itemText(2), QStringLiteral("M3Q"));
  // Before a serial and the three choices exist, only programming is unavailable.
  ExpectButtons(window, true, false, true);
  EXPECT_EQ(window.Button1->text(), QStringLiteral("Przygotuj program"));
  EXPECT_EQ(window.Button2->text(), QStringLiteral("Programuj Trivane-a"));
  EXPECT_EQ(window.Button3->text(), QStringLiteral("Odśwież program"));
  EXPECT_EQ(window.GroupBox->title(), QStringLiteral("Status"));
  EXPECT_EQ(window.Timer1->interval(), 100);
  EXPECT_FALSE(window.Timer1->isActive());
}

TEST_F(FabProgWindow, RefreshThenListsEnableProgramming) {
  TfmWindows_FabProg window(context_);
  // The answer for the input dialog that Button3Click opens to ask for the serial.
  dialogs_.InputAnswers.push_back(QStringLiteral("N0123WIX"));
  window.Button3Click();
  EXPECT_EQ(window.Edit6->text(), QStringLiteral("N0123WIX"));
  // The last MAC byte is the running number plus one: 0123 gives 124 = 0x7C.
  EXPECT_EQ(window.Edit7->text(), QStringLiteral("02-4F-7C-00-00-7C"));
  EXPECT_EQ(window.GroupBox->title(), QStringLiteral("Wybierz: język, wykonanie, podtyp."));
  EXPECT_TRUE(window.ComboBox3->isEnabled());
  EXPECT_FALSE(window.Button2->isEnabled());
  // With a serial and all three choices set, Button2 enables and the status says so.
  Choose(window, QStringLiteral("KVBD"));
  EXPECT_TRUE(window.Button2->isEnabled());
  EXPECT_EQ(window.GroupBox->title(), QStringLiteral("Można rozpocząć programowanie."));
  // A cancelled dialog gives an empty serial and running number 0.
  window.Button3Click();
  EXPECT_EQ(window.Edit6->text(), QString());
  // Running number 0 gives 0x01 as the last MAC byte.
  EXPECT_EQ(window.Edit7->text(), QStringLiteral("02-4F-7C-00-00-01"));
}

// The chip refuses its first command. The failure must show in both the status and the memo, with
// every button usable again, Button2 included.
TEST_F(FabProgWindow, BootloaderFailureLeavesTheProgramButtonEnabled) {
  auto chip = testing::StartBootSim(testing::kProductF101);
  ASSERT_TRUE(chip);
  bootsim::BootSimFaults faults;
  faults.NackCommand = 0x00;  // Get
  chip->SetFaults(faults);
  PlugProgrammer(*chip);
  TfmWindows_FabProg window(context_);
  dialogs_.InputAnswers.push_back(QStringLiteral("N0123WIX"));
  window.Button3Click();
  Choose(window, QStringLiteral("KVAC"));
  window.Button2Click();
  ASSERT_TRUE(window.Busy());
  // All three buttons are disabled while the run is busy.
  ExpectButtons(window, false, false, false);
  ASSERT_TRUE(RunToEnd(window));
  const QString failure = QStringLiteral("Błąd: nie można pobrać zestawu komend bootloader-a.");
  EXPECT_EQ(window.GroupBox->title(), failure);
  EXPECT_TRUE(window.Memo1->toPlainText().contains(failure));
  ExpectButtons(window, true, true, true);
  // A bootloader failure is reported in the window only, with no message box.
  EXPECT_TRUE(dialogs_.Messages.empty());
}

// Closing the window mid-run breaks the bootloader run off instead of waiting for it: a chip
// that never answers the synchronisation (ten rounds of 1 s), and one on a paced line closed
// while its blocks are written (some 20 s of writing and verifying left).
TEST_F(FabProgWindow, ClosingMidProgrammingBreaksTheRunOff) {
  // Closing and destroying the window must end well within the time either run would still take.
  constexpr auto kCloseLimit = std::chrono::seconds(2);
  struct Case {
    const char* Name;
    bool Paced;
    std::uint32_t SilentSyncs;
    QString CloseAfter;  // memo text that must be there before the window is closed
  };
  // An empty CloseAfter is contained in any text, so the silent chip's window is closed as soon as
  // the run is busy.
  const Case cases[] = {
      {"silent chip", false, bootsim::kForever, QString()},
      {"writing blocks", true, 0, QStringLiteral("Programowanie...")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bootsim::BootSimOptions options;
    options.ProductId = testing::kProductF101;
    options.Pacing = c.Paced;
    bootsim::BootSimulator chip(options);
    ASSERT_TRUE(chip.Start());
    bootsim::BootSimFaults faults;
    faults.SilentSyncs = c.SilentSyncs;
    chip.SetFaults(faults);
    PlugProgrammer(chip);
    auto window = std::make_unique<TfmWindows_FabProg>(context_);
    dialogs_.InputAnswers.push_back(QStringLiteral("N0123WIX"));
    window->Button3Click();
    Choose(*window, QStringLiteral("KVAC"));
    window->Button2Click();
    ASSERT_TRUE(window->Busy());
    const auto deadline = Clock::now() + kRunDeadline;
    // Waits until the memo shows the phase in which the window is to be closed.
    while (!window->Memo1->toPlainText().contains(c.CloseAfter) && Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Well inside the wait or the writing.
    QTest::qWait(300);
    ASSERT_TRUE(window->Busy());

    const auto start = Clock::now();
    // Close alone must end the run: Busy is false as soon as close returns.
    window->close();
    EXPECT_FALSE(window->Busy());
    EXPECT_TRUE(window->Memo1->toPlainText().endsWith(
        QStringLiteral("Programowanie przerwane: okno zostało zamknięte.")));
    // Destruction is timed as well, so a worker left waiting on the chip would push the total past
    // kCloseLimit.
    window.reset();
    EXPECT_LT(Clock::now() - start, kCloseLimit);
  }
}

// Two units one after the other in the same open window: the second board was switched on
// afresh, so its network phase must not go out on the first one's connection.
TEST_F(FabProgWindow, TwoF101UnitsFromTheDatabaseToGotowe) {
  // Needs a database; without a configured one the case is skipped, not failed.
  const auto db = testing::RequiredTestDb();
  if (!db) GTEST_SKIP() << testing::kNoTestDb;
  testing::RawDb raw;
  ASSERT_TRUE(raw.Open(*db)) << raw.Error();
  // The table starts with a single known serial, so the next ones handed out are 0042 and then
  // 0043.
  ASSERT_TRUE(raw.Execute("TRUNCATE TABLE trivane"));
  ASSERT_TRUE(raw.InsertSerial("N0041WIX"));
  auto controller = testing::StartSimulator();
  ASSERT_TRUE(controller);
  setenv("TRIVANE_DB_PORT", std::to_string(db->Port).c_str(), 1);
  context_.Presets = {testing::kLoopbackHost, Utf8ToUtf16(std::to_string(controller->Port())),
                      kPresetPassword};

  TfmWindows_FabProg window(context_);
  window.Edit4->setText(QString::fromStdString(db->Host));
  window.Edit5->setText(QString::fromStdString(db->Password));
  // The running numbers 0042 and 0043 plus one give 43 = 0x2B and 44 = 0x2C.
  const QString macs[] = {QStringLiteral("02-4F-7C-00-00-2B"), QStringLiteral("02-4F-7C-00-00-2C")};
  for (int unit = 0; unit < 2; ++unit) {
    SCOPED_TRACE(unit + 1);
    // A fresh chip for each unit, as for a newly connected board.
    auto chip = testing::StartBootSim(testing::kProductF101);
    ASSERT_TRUE(chip);
    PlugProgrammer(*chip);
    // Button1Click takes the next serial from the database, while the window stays open between
    // units.
    window.Button1Click();
    // Characters 1 to 4 of the serial hold the running number.
    EXPECT_EQ(window.Edit6->text().mid(1, 4),
              unit == 0 ? QStringLiteral("0042") : QStringLiteral("0043"));
    EXPECT_EQ(window.Edit7->text(), macs[unit]);
    // The choices made for the first unit are kept for the second.
    if (unit == 0) {
      EXPECT_EQ(window.GroupBox->title(), QStringLiteral("Wybierz: język, wykonanie, podtyp."));
      Choose(window, QStringLiteral("KVAC"));
    }
    window.Button2Click();
    ExpectButtons(window, false, false, false);
    ASSERT_TRUE(RunToEnd(window));

    // One instruction dialog per unit, so the count grows by one each time.
    ASSERT_EQ(dialogs_.Messages.size(), static_cast<std::size_t>(unit + 1));
    EXPECT_EQ(dialogs_.Messages[unit].Text,
              QStringLiteral("1). Wyłącz trivane-a.\r2). Odłącz programator od trivane-a.\r3). "
                             "Włącz trivanea.\r4). Kliknij OK"));
    EXPECT_EQ(window.GroupBox->title(), QStringLiteral("GOTOWE !!!"));
    EXPECT_EQ(window.ProgressBar1->maximum(), 2324);
    EXPECT_EQ(window.ProgressBar1->value(), 2324);
    EXPECT_TRUE(window.Memo1->toPlainText().contains(QStringLiteral("Procesor zsynchronizowany.")));
    ExpectButtons(window, true, false, true);
    // The network phase wrote the whole database image into the simulated controller's flash area.
    EXPECT_EQ(controller->FlashArea().size(), images_.Buf_DB().size());
    // A fresh engine, so a connection of its own for each unit.
    EXPECT_EQ(controller->ConnectionsAccepted(), static_cast<std::uint64_t>(unit + 1));
    const auto rows = raw.Rows(
        "SELECT serial, mac, realization FROM trivane ORDER BY data_produkcji DESC, serial DESC");
    // The seeded row plus one row per unit, ordered newest first by production date, then by
    // serial.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(unit + 2));
    EXPECT_EQ(rows[0], (std::vector<std::string>{window.Edit6->text().toStdString(),
                                                 macs[unit].toStdString(), "KVAC"}));
  }
}

// Another bench recorded the same serial number meanwhile: the unit is programmed but not
// recorded, and the memo says what it carries.
TEST_F(FabProgWindow, SerialRecordedMeanwhileIsNamedInTheMemo) {
  const auto db = testing::RequiredTestDb();
  if (!db) GTEST_SKIP() << testing::kNoTestDb;
  testing::RawDb raw;
  ASSERT_TRUE(raw.Open(*db)) << raw.Error();
  ASSERT_TRUE(raw.Execute("TRUNCATE TABLE trivane"));
  // An F405 chip this time, with option bytes set as the run reads them back after programming.
  auto chip = testing::StartBootSim(testing::kProductF405);
  ASSERT_TRUE(chip);
  // Option bytes as a programmed chip reads them back: the run leaves them as they are.
  std::array<std::uint8_t, kOptionBytesF405> options{};
  std::copy(std::begin(cOptionRdBytes), std::end(cOptionRdBytes), options.begin());
  chip->SetOptionBytes(options);
  PlugProgrammer(*chip);
  setenv("TRIVANE_DB_PORT", std::to_string(db->Port).c_str(), 1);

  TfmWindows_FabProg window(context_);
  window.Edit4->setText(QString::fromStdString(db->Host));
  window.Edit5->setText(QString::fromStdString(db->Password));
  window.Button1Click();
  const QString serial = window.Edit6->text();
  ASSERT_EQ(serial.size(), 8);
  // The serial the window prepared is recorded directly before programming, as another bench would
  // have done.
  ASSERT_TRUE(raw.InsertSerial(serial.toStdString())) << raw.Error();
  Choose(window, QStringLiteral("KVBC"));
  window.Button2Click();
  ASSERT_TRUE(RunToEnd(window));

  EXPECT_EQ(window.GroupBox->title(), QStringLiteral("Błąd: nie można zarejestrować trivane-a."));
  EXPECT_TRUE(window.Memo1->toPlainText().endsWith(
      QStringLiteral("Trivane na stanowisku ma numer seryjny ") + serial +
      QStringLiteral(" i numer MAC 02-4F-7C-00-00-02, ale nie jest zapisany w bazie danych.")))
      << window.Memo1->toPlainText().toStdString();
  // Only the directly inserted row exists, so the run added none.
  EXPECT_EQ(raw.Rows("SELECT serial FROM trivane").size(), 1u);
}

}  // namespace
}  // namespace trivane
