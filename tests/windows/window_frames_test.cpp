// Every tool window's frame: caption, fixed size, connection fields and status group, and the
// settings window's controls with their texts, tags and tab order.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "offscreen_app.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "windows/tool_window_base.h"
#include "windows/windows_analizer.h"
#include "windows/windows_exmv3_set.h"
#include "windows/windows_fabprog.h"
#include "windows/windows_resources.h"
#include "windows/windows_trivane_set.h"
#include "windows/windows_update.h"

namespace trivane {
namespace {

// Looks a child up by object name and records a non-fatal failure naming it when it is missing; it
// still returns null then, so a caller must check the result before dereferencing it.
template <class T>
T* Child(const QWidget& window, const char* name) {
  T* child = window.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Shows the window and waits until it is exposed, because the final size and the buttons' widths
// are only settled once the window is laid out on screen.
void ExpectFixedToolFrame(QWidget& window) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Equal minimum and maximum sizes are what keep the frame from being resized, and the shown size
  // must be exactly that size.
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "resizable";
  EXPECT_EQ(window.size(), window.minimumSize());
  const Qt::WindowFlags flags = window.windowFlags();
  // A tool frame offers only the close button: neither the minimize hint nor the maximize hint may
  // be set.
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // Every button shows its whole text.
  for (const QPushButton* button : window.findChildren<QPushButton*>()) {
    // A button narrower than its size hint would clip its caption, so each one found anywhere in
    // the window is checked.
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
}

// Connection fields as every window with a connection group holds them.
void ExpectConnectionFields(const QWidget& window, const char* host, const char* port,
                            const char* password, const TConnectionPresets& presets) {
  // The three edits are found by name because the windows differ here: most use Edit1 to Edit3,
  // the expansion window uses Edit8 to Edit10.
  const auto* hostEdit = Child<QLineEdit>(window, host);
  const auto* portEdit = Child<QLineEdit>(window, port);
  const auto* passEdit = Child<QLineEdit>(window, password);
  ASSERT_TRUE(hostEdit && portEdit && passEdit);
  // The edits' texts are compared as UTF-16 strings with the presets the window was built from.
  EXPECT_EQ(hostEdit->text().toStdU16String(), presets.Host);
  EXPECT_EQ(portEdit->text().toStdU16String(), presets.Port);
  EXPECT_EQ(passEdit->text().toStdU16String(), presets.Password);
  EXPECT_EQ(passEdit->echoMode(), QLineEdit::Password);
  // The password edit hides its text and takes at most 16 characters.
  EXPECT_EQ(passEdit->maxLength(), 16);
}

// The progress maximum differs from window to window, so the caller passes the one it expects;
// every bar starts at 0.
void ExpectStatusGroup(const QWidget& window, int maximum) {
  const auto* info = Child<QLabel>(window, "SInfo");
  const auto* bar = Child<QProgressBar>(window, "ProgressBar1");
  ASSERT_TRUE(info && bar);
  // Long messages wrap within the group rather than being cut at its edge.
  EXPECT_TRUE(info->wordWrap());
  EXPECT_EQ(bar->orientation(), Qt::Horizontal);
  EXPECT_EQ(bar->maximum(), maximum);
  EXPECT_EQ(bar->value(), 0);
  // The label's direct parent must be the group box titled "Status".
  EXPECT_EQ(qobject_cast<QGroupBox*>(info->parentWidget())->title(), QStringLiteral("Status"));
}

class WindowFrames : public ::testing::Test {
 protected:
  // The offscreen application has to exist before any widget is built, and the context hands each
  // window the scripted dialogs instead of real message boxes.
  WindowFrames() {
    testing::OffscreenApp();
    context_.Dialogs = &dialogs_;
  }
  // dialogs_ is declared before context_, so it outlives the pointer that context_ keeps to it.
  testing::ScriptedDialogs dialogs_;
  TToolContext context_;
};

TEST_F(WindowFrames, CaptionsOfAllTools) {
  // Each window is built as a temporary just to read its title; the analyser is the only one built
  // without a context.
  EXPECT_EQ(TfmWindows_Update(context_).windowTitle(),
            QStringLiteral("Aktualizacja TriVane-a do wersji V4.1.2d"));
  EXPECT_EQ(TfmWindows_Resources(context_).windowTitle(), QStringLiteral("Zasoby Trivane-a"));
  EXPECT_EQ(TfmWindows_Trivane_Set(context_).windowTitle(), QStringLiteral("Ustawienia trivane-a"));
  EXPECT_EQ(TfmWindows_Exmv3_Set(context_).windowTitle(),
            QStringLiteral("Ustawienia modułu rozszerzeń Exm16"));
  EXPECT_EQ(TfmWindows_Analizer().windowTitle(), QStringLiteral("Analizator trivane-a"));
  EXPECT_EQ(TfmWindows_FabProg(context_).windowTitle(),
            QStringLiteral("Programator fabryczny wersja V4.1.2d"));
}

TEST_F(WindowFrames, AnalizerIsTheCentredPlaceholder) {
  TfmWindows_Analizer window;
  ExpectFixedToolFrame(window);
  EXPECT_EQ(window.size(), QSize(640, 480));
  const auto* label = Child<QLabel>(window, "Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Opcja będzie dostępna wkrótce"));
  EXPECT_EQ(label->alignment(), Qt::AlignCenter);
  // The centred label is the window's only child widget, so nothing else is laid out in the
  // placeholder.
  EXPECT_EQ(window.findChildren<QWidget*>().size(), 1);
}

TEST_F(WindowFrames, NetworkWindowsShareConnectionAndStatusGroups) {
  TfmWindows_Trivane_Set settings(context_);
  TfmWindows_Update update(context_);
  TfmWindows_Resources resources(context_);
  // Each window is paired with the progress maximum of its own status bar.
  const std::pair<QWidget*, int> windows[] = {
      {&settings, 40960}, {&update, 614400}, {&resources, 557056}};
  for (const auto& [window, maximum] : windows) {
    // The trace names the window under test, since all three run through the same checks.
    SCOPED_TRACE(window->objectName().toStdString());
    ExpectFixedToolFrame(*window);
    // The context's presets are left untouched here, so every window must show DefaultPresets().
    ExpectConnectionFields(*window, "Edit1", "Edit2", "Edit3", DefaultPresets());
    ExpectStatusGroup(*window, maximum);
    const auto* edit1 = Child<QLineEdit>(*window, "Edit1");
    EXPECT_EQ(qobject_cast<QGroupBox*>(edit1->parentWidget())->title(),
              QStringLiteral("Parametry połączenia"));
  }
}

TEST_F(WindowFrames, PresetsOfTheContextReachEveryWindow) {
  // The presets are set before any window is built, because each window reads them when it is
  // constructed.
  context_.Presets = TConnectionPresets{u"127.0.0.1", u"17080", u"9876"};
  ExpectConnectionFields(TfmWindows_Trivane_Set(context_), "Edit1", "Edit2", "Edit3",
                         context_.Presets);
  ExpectConnectionFields(TfmWindows_Update(context_), "Edit1", "Edit2", "Edit3", context_.Presets);
  ExpectConnectionFields(TfmWindows_Resources(context_), "Edit1", "Edit2", "Edit3",
                         context_.Presets);
  ExpectConnectionFields(TfmWindows_FabProg(context_), "Edit1", "Edit2", "Edit3", context_.Presets);
  // The expansion window holds the same presets in its own edits, Edit8 to Edit10.
  ExpectConnectionFields(TfmWindows_Exmv3_Set(context_), "Edit8", "Edit9", "Edit10",
                         context_.Presets);
}

TEST_F(WindowFrames, PasswordLongerThanSixteenCannotBeTyped) {
  TfmWindows_Trivane_Set window(context_);
  window.show();
  window.Edit3->clear();
  // Twenty-one characters are typed; the 16-character limit keeps only "a" to "p".
  QTest::keyClicks(window.Edit3, QStringLiteral("abcdefghijklmnopqrstu"));
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("abcdefghijklmnop"));
}

TEST_F(WindowFrames, ExpansionWindowHasItsOwnTrivaneGroup) {
  TfmWindows_Exmv3_Set window(context_);
  ExpectFixedToolFrame(window);
  ExpectConnectionFields(window, "Edit8", "Edit9", "Edit10", DefaultPresets());
  EXPECT_EQ(qobject_cast<QGroupBox*>(window.Edit8->parentWidget())->title(),
            QStringLiteral("Trivane"));
  // The module choice offers the items "1" to "4", and the first is selected at the start.
  ASSERT_EQ(window.ComboBox21->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window.ComboBox21->itemText(i), QString::number(i + 1));
  EXPECT_EQ(window.ComboBox21->currentIndex(), 0);
  EXPECT_EQ(window.Button1->text(), QStringLiteral("Programuj"));
  QStringList labels;
  for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("Modul")));
}

TEST_F(WindowFrames, FactoryFrameKeepsItsBenchFieldsFixed) {
  TfmWindows_FabProg window(context_);
  ExpectFixedToolFrame(window);
  ExpectConnectionFields(window, "Edit1", "Edit2", "Edit3", DefaultPresets());
  ExpectStatusGroup(window, 2324);
  for (const QLineEdit* edit : {window.Edit1, window.Edit2, window.Edit3}) {
    // The factory window shows the connection presets but keeps all three edits disabled, so they
    // cannot be changed at the bench.
    EXPECT_FALSE(edit->isEnabled());
  }
}

TEST_F(WindowFrames, UpdateWindowStartsWithTheUpdateButtonOff) {
  TfmWindows_Update window(context_);
  EXPECT_EQ(window.Button1->text(), QStringLiteral("Połącz i sprawdź TriVane-a"));
  EXPECT_EQ(window.Button2->text(), QStringLiteral("Aktualizuj Trivane-a"));
  EXPECT_TRUE(window.CheckBox1->isChecked());
  EXPECT_FALSE(window.Button2->isEnabled());
  // Ending a workflow never enables the update button: every update needs a new check.
  TToolWindowBase::SetTag(window.Button2, 1);
  window.Controls_Disable();
  window.Controls_Enable();
  EXPECT_FALSE(window.Button2->isEnabled());
  EXPECT_TRUE(window.Button1->isEnabled());
}

TEST_F(WindowFrames, ResourcesWindowTogglesAllRowButtons) {
  TfmWindows_Resources window(context_);
  EXPECT_EQ(window.Button1->text(), QStringLiteral("Załaduj zasoby"));
  EXPECT_EQ(window.Label37->text(), QStringLiteral("-"));
  // Each row button's tag is its row index, here 7 for the last GIF row.
  EXPECT_EQ(TToolWindowBase::Tag(window.GifRows[7].Delete), 7);
  window.Controls_Disable();
  // Controls_Disable reaches the row buttons of both lists as well as the plain buttons.
  EXPECT_FALSE(window.HtmlRows[0].Open->isEnabled());
  EXPECT_FALSE(window.Button8->isEnabled());
  window.Controls_Enable();
  EXPECT_TRUE(window.HtmlRows[0].Open->isEnabled());
  EXPECT_TRUE(window.GifRows[7].Delete->isEnabled());
  // Button1 and ComboBox1 stay disabled after Controls_Enable.
  EXPECT_FALSE(window.Button1->isEnabled());  // tag 0 until a recognition
  EXPECT_FALSE(window.ComboBox1->isEnabled());
}

// One expected button: its object name, its caption and its starting tag.
struct ButtonText {
  const char* name;
  const char* text;
  // A button starts enabled exactly when its tag is 1.
  int tag;
};

TEST_F(WindowFrames, SettingsWindowControls) {
  TfmWindows_Trivane_Set window(context_);
  ExpectFixedToolFrame(window);
  const ButtonText buttons[] = {
      {"Button1", "Odczytaj konfigurację ze Trivane-a", 1},
      {"Button2", "Zapisz konfigurację do Trivane-a", 0},
      {"Button3", "Zapisz konfigurację do pliku", 1},
      {"Button4", "Odczytaj konfigurację z pliku", 0},
      {"Button5", "Dołącz konfigurację z pliku", 0},
      {"Button6", "Odczytaj ustawienia z pliku TVC", 1},
      {"Button7", "Odczytaj teksty z pliku TVT", 1},
      {"Button8", "Rozpoznaj Trivane-a", 1},
      {"Button9", "Wyczyść ustawienia", 1},
      {"Button10", "Włącz serwer HTTP", 1},
      {"Button11", "Wyłącz serwer HTTP", 1},
  };
  for (const ButtonText& b : buttons) {
    const auto* button = Child<QPushButton>(window, b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.name;
    EXPECT_EQ(TToolWindowBase::Tag(button), b.tag) << b.name;
    // Tag 1 means enabled and tag 0 means disabled, checked for each of the eleven buttons.
    EXPECT_EQ(button->isEnabled(), b.tag == 1) << b.name;
  }
  EXPECT_EQ(Child<QLabel>(window, "Label5")->text(),
            QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."));
  EXPECT_EQ(window.CheckBox1->text(), QStringLiteral("Uwzględnij tylko skonfigurowane zasoby"));
  EXPECT_TRUE(window.CheckBox1->isChecked());
  ASSERT_EQ(window.ComboBox1->count(), 2);
  EXPECT_EQ(window.ComboBox1->itemText(0), QStringLiteral("KVA"));
  EXPECT_EQ(window.ComboBox1->itemText(1), QStringLiteral("KVB"));
  // Both items are present, but none is selected until one is chosen, and the box is disabled.
  EXPECT_EQ(window.ComboBox1->currentIndex(), -1);
  EXPECT_FALSE(window.ComboBox1->isEnabled());
  EXPECT_FALSE(window.Memo2->isReadOnly());
  const QFontMetrics preview(window.Memo2->font());
  // In a monospaced font "i" and "W" advance by the same width; a proportional font gives "i" a
  // narrower advance.
  EXPECT_EQ(preview.horizontalAdvance(QLatin1Char('i')),
            preview.horizontalAdvance(QLatin1Char('W')))
      << "the preview font is not monospaced";
  // Timer7 is set up with a 100 ms interval but is not started with the window.
  EXPECT_EQ(window.Timer7->interval(), 100);
  EXPECT_FALSE(window.Timer7->isActive());

  QStringList groups;
  for (const QGroupBox* g : window.findChildren<QGroupBox*>()) groups << g->title();
  EXPECT_TRUE(groups.contains(QStringLiteral("Parametry połączenia")));
  EXPECT_TRUE(groups.contains(QStringLiteral("Ustawienia trivane-a")));
  EXPECT_TRUE(groups.contains(QStringLiteral("Status")));
}

// A 1920 x 1080 screen at 150 % scaling offers 1280 x 720 logical pixels, less a task bar; the
// window's logical size does not change with the scaling, so this holds at 100 % as well.
TEST_F(WindowFrames, SettingsWindowFitsA1080pScreenAt150Percent) {
  TfmWindows_Trivane_Set window(context_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_LE(window.width(), 1280) << window.width() << " x " << window.height();
  // 720 logical pixels less 40 for a task bar gives the 680 limit.
  EXPECT_LE(window.height(), 680) << window.width() << " x " << window.height();
}

TEST_F(WindowFrames, LongStatusMessageDoesNotResizeTheWindow) {
  TfmWindows_Trivane_Set window(context_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize size = window.size();
  // Four hundred characters would widen an unwrapped label far past the window.
  window.SInfo->setText(QString(400, QLatin1Char('x')));
  // The short wait lets the window process the layout change before its size is compared.
  QTest::qWait(20);
  EXPECT_EQ(window.size(), size);
}

TEST_F(WindowFrames, SettingsControlsDisableAndEnableByTag) {
  TfmWindows_Trivane_Set window(context_);
  window.Controls_Disable();
  // Controls_Disable must reach every push button and line edit, plus CheckBox1 and Memo2.
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        w == window.CheckBox1 || w == window.Memo2) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  }
  // Only Button4 is given tag 1, so only it among the tag-0 buttons should come back.
  TToolWindowBase::SetTag(window.Button4, 1);
  // Controls_Enable restores the edits, the check box and the memo, and enables each button only
  // when its tag is 1; Button5, Button2 and ComboBox1 stay disabled.
  window.Controls_Enable();
  EXPECT_TRUE(window.Edit1->isEnabled());
  EXPECT_TRUE(window.CheckBox1->isEnabled());
  EXPECT_TRUE(window.Memo2->isEnabled());
  EXPECT_TRUE(window.Button8->isEnabled());
  EXPECT_TRUE(window.Button4->isEnabled());
  EXPECT_FALSE(window.Button5->isEnabled());
  EXPECT_FALSE(window.Button2->isEnabled());
  EXPECT_FALSE(window.ComboBox1->isEnabled());
}

TEST_F(WindowFrames, SettingsTabOrderFollowsTheLayout) {
  TfmWindows_Trivane_Set window(context_);
  // The window is shown so that isVisible holds for its controls in the walk below.
  window.show();
  const QWidget* expected[] = {window.Edit1,    window.Edit2,   window.Edit3,   window.Button10,
                               window.Button11, window.Button8, window.Button1, window.CheckBox1,
                               window.Button3,  window.Button6, window.Button7, window.Memo2,
                               window.Button9};
  // Disabled buttons (Button4, Button5, Button2) take no focus and are skipped.
  QWidget* w = window.Edit1;
  // The walk starts at expected[0], so the loop starts at 1 and finds each later stop.
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    do {
      // Widgets that take no tab focus, are disabled or are hidden are passed over, as the Tab key
      // would pass over them.
      w = w->nextInFocusChain();
    } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible());
    EXPECT_EQ(w, expected[i]) << "after " << expected[i - 1]->objectName().toStdString();
  }
}

}  // namespace
}  // namespace trivane
