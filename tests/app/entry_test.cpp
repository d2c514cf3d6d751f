// The program entry with its dialogs answered by the test: the tool windows it opens, the
// warning for a missing or wrong switch, and the shared style.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "app/data_module.h"
#include "app/entry.h"
#include "app/translations.h"
#include "windows/dialogs.h"
#include "windows/offscreen_app.h"
#include "windows/qstring_printer.h"
#include "windows/scripted_dialogs.h"

namespace trivane {
namespace {

// Each test gets the offscreen application and a context whose dialogs are scripted, so warnings
// are recorded in dialogs_.Messages instead of being shown.
class Entry : public ::testing::Test {
 protected:
  Entry() {
    testing::OffscreenApp();
    context_.Dialogs = &dialogs_;
  }
  testing::ScriptedDialogs dialogs_;
  TToolContext context_;
};

// One switch and the Qt class name of the window it must open.
struct ToolCase {
  const char* argument;
  const char* windowClass;
};

// Names each parameterised case by its switch in the test output.
void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.argument;
}

class EntryOpens : public Entry, public ::testing::WithParamInterface<ToolCase> {};

// A known switch opens its window and shows no message at all.
TEST_P(EntryOpens, TheWindowOfTheSwitch) {
  const std::unique_ptr<QWidget> window = OpenTool(GetParam().argument, context_);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->metaObject()->className(), GetParam().windowClass);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, EntryOpens,
                         ::testing::Values(ToolCase{"-u", "trivane::TfmWindows_Update"},
                                           ToolCase{"-r", "trivane::TfmWindows_Resources"},
                                           ToolCase{"-b", "trivane::TfmWindows_Trivane_Set"},
                                           ToolCase{"-x", "trivane::TfmWindows_Exmv3_Set"},
                                           ToolCase{"-a", "trivane::TfmWindows_Analizer"},
                                           ToolCase{"-f", "trivane::TfmWindows_FabProg"}));

// Switches are matched exactly: an empty argument, the upper-case -U, -b with a trailing character
// and an unknown letter each give exactly one warning and no window. The warning's two lines are
// separated by a bare CR.
TEST_F(Entry, WrongOrMissingSwitchShowsTheWarningOnly) {
  for (const char* argument : {"", "-U", "-b2", "-z"}) {
    SCOPED_TRACE(argument);
    dialogs_.Messages.clear();
    EXPECT_EQ(OpenTool(argument, context_), nullptr);
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(dialogs_.Messages[0].Text,
              QStringLiteral("Błąd: uruchomienie programu możliwe tylko z parametrem.\r"
                             "Szczegóły w instrukcji obsługi."));
  }
}

TEST_F(Entry, WarningBreaksItsLineWhenShown) {
  // DisplayText turns both a bare CR and CR LF into LF.
  EXPECT_EQ(DisplayText(QStringLiteral("a.\rb.")), QStringLiteral("a.\nb."));
  EXPECT_EQ(DisplayText(QStringLiteral("a.\r\nb.")), QStringLiteral("a.\nb."));
}

TEST_F(Entry, WithoutSwitchTheProgramEndsNormallyWithoutWindow) {
  QApplication& app = testing::OffscreenApp();
  // The palette is set to white first, so the later comparison proves that the data module
  // restyled the application.
  app.setPalette(QPalette(Qt::white));
  // RunProgram returns 0 even when the switch is refused.
  EXPECT_EQ(RunProgram(app, "-U", context_), 0);
  EXPECT_EQ(dialogs_.Messages.size(), 1u);
  for (const QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible());
  // DataModule1 was made all the same and styled the program.
  EXPECT_EQ(app.palette().color(QPalette::Window),
            TDataModule1::StyleBook1().color(QPalette::Window));
}

TEST_F(Entry, ToolRunsUntilItsWindowIsClosed) {
  QApplication& app = testing::OffscreenApp();
  app.setPalette(QPalette(Qt::white));
  bool closedWindow = false;
  // The timer fires once the event loop runs and closes the visible TfmWindows_Analizer window,
  // which is what lets RunProgram return.
  QTimer::singleShot(50, [&closedWindow] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->inherits("trivane::TfmWindows_Analizer")) closedWindow = w->close();
    }
  });
  EXPECT_EQ(RunProgram(app, "-a", context_), 0);
  EXPECT_TRUE(closedWindow);
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(app.palette().color(QPalette::Window),
            TDataModule1::StyleBook1().color(QPalette::Window));
}

TEST_F(Entry, QtsOwnDialogsSpeakPolish) {
  QApplication& app = testing::OffscreenApp();
  // With the Polish translations installed, the button box and the non-native file dialog must
  // show no English labels.
  ASSERT_TRUE(InstallPolishTranslations(app));
  const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
  // The file dialog the settings window opens, in Qt's own widgets.
  QFileDialog files(nullptr, QString(), QString(), QStringLiteral("Ustawienia tekstowe (*.tvnx)"));
  // The non-native dialog is needed so that its labels are Qt widgets that findChildren can see.
  files.setOption(QFileDialog::DontUseNativeDialog);
  QStringList labels;
  for (const QLabel* label : files.findChildren<QLabel*>()) labels << label->text();
  EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join(u'|').toStdString();
  EXPECT_FALSE(labels.contains(QStringLiteral("File &name:"))) << labels.join(u'|').toStdString();
  // Checks the translator directly, apart from whichever labels the dialog happens to create.
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST_F(Entry, DataModuleHoldsOneDarkStyleAndNoServer) {
  QApplication& app = testing::OffscreenApp();
  const TDataModule1 DataModule1(app);
  EXPECT_EQ(DataModule1.PanelServer, nullptr);
  const QPalette style = TDataModule1::StyleBook1();
  // Dark here means a window colour with lightness under 100 and window text with lightness over
  // 150.
  EXPECT_LT(style.color(QPalette::Window).lightness(), 100);
  EXPECT_GT(style.color(QPalette::WindowText).lightness(), 150);
  EXPECT_EQ(app.style()->name().toLower(), QStringLiteral("fusion"));
}

// The flash images live in the data module, over the program's own resources, so that every
// tool assembles from what the program carries.
TEST_F(Entry, DataModuleOwnsTheFlashImagesOverTheEmbeddedResources) {
  const TDataModule1 DataModule1(testing::OffscreenApp());
  ASSERT_NE(DataModule1.FlashImages, nullptr);
  std::int32_t freeFlash = 0;
  // The flash images must prepare the F405 buffer with a default TResCfg and report more than 200
  // KiB (204800 bytes) free.
  EXPECT_TRUE(DataModule1.FlashImages->Buf_STM_Buf_DB_Prepare(u"F405", false, std::nullopt,
                                                              freeFlash, TResCfg{}));
  EXPECT_GT(freeFlash, 200 * 1024);
}

}  // namespace
}  // namespace trivane
