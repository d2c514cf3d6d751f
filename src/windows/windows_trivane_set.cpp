/*
 * Builds the controller settings window. The connection column holds the HTTP server on and off
 * buttons, a locked edition list and the recognise button. A settings group holds the read, save
 * and file buttons, and beside them is a monospaced preview (Memo2) with load, append, write and
 * clear buttons. Buttons come from MakeButton, which enables only those tagged 1. Button4, Button5
 * and Button2 start at tag 0 because they need a target edition from recognition. ConnectHandlers
 * wires each button and timer to its own handler, and the first showing runs Button9Click once to
 * clear the settings.
 */
#include "windows/windows_trivane_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace trivane {
namespace {

// Roughly 80 columns by 30 lines of the monospaced preview.
constexpr int kPreviewColumns = 80;
// With kPreviewColumns, this sets the preview's minimum size in character cells.
constexpr int kPreviewLines = 30;
// Every line of a section begins with a TAB; at four columns the text stays within the preview.
constexpr int kPreviewTabColumns = 4;

// Judged by the glyphs' advances: some monospaced families do not declare themselves fixed-pitch
// to the font database, and machines without "Courier New" fall back to whatever is there.
bool IsMonospaced(const QFont& font) {
  // In a monospaced font the narrow 'i' and the wide 'W' advance by the same width; in a
  // proportional one they differ.
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

QFont PreviewFont() {
  // The style hint and fixed-pitch flag alone do not guarantee the match, so the result is still
  // measured.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (IsMonospaced(font)) return font;
  // Tried in order; the first family that measures as monospaced wins.
  for (const char* family :
       {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"}) {
    QFont candidate(QString::fromLatin1(family));
    candidate.setStyleHint(QFont::Monospace);
    if (IsMonospaced(candidate)) return candidate;
  }
  // The system fixed font is used without measuring; it is the last resort.
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

TfmWindows_Trivane_Set::TfmWindows_Trivane_Set(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(QStringLiteral("Ustawienia trivane-a"), context, kInitialProgressMaximum,
                      parent),
      Images(std::make_unique<TSettingsImages>()) {
  setObjectName(QStringLiteral("TfmWindows_Trivane_Set"));

  // Left column top to bottom: connection group, settings group, status; then the preview side.
  QVBoxLayout* rows = ConnectionRows();
  Label5 = MakeHint(
      "Label5", QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."),
      ConnectionGroup());
  rows->addWidget(Label5);
  Button10 = MakeButton("Button10", QStringLiteral("Włącz serwer HTTP"));
  Button11 = MakeButton("Button11", QStringLiteral("Wyłącz serwer HTTP"));
  rows->addWidget(Button10);
  rows->addWidget(Button11);
  rows->addWidget(new QLabel(QStringLiteral("Docelowa wersja Trivane-a"), ConnectionGroup()));
  ComboBox1 = new QComboBox(ConnectionGroup());
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({QStringLiteral("KVA"), QStringLiteral("KVB")});
  // No item shown means TargetEdition gives None until recognition sets one.
  ComboBox1->setCurrentIndex(-1);
  // Only the recognise workflow chooses the target edition.
  ComboBox1->setEnabled(false);
  rows->addWidget(ComboBox1);
  Button8 = MakeButton("Button8", QStringLiteral("Rozpoznaj Trivane-a"));
  rows->addWidget(Button8);

  auto* settings = new QGroupBox(QStringLiteral("Ustawienia trivane-a"), this);
  auto* settingsRows = new QVBoxLayout(settings);
  Button1 = MakeButton("Button1", QStringLiteral("Odczytaj konfigurację ze Trivane-a"));
  CheckBox1 = new QCheckBox(QStringLiteral("Uwzględnij tylko skonfigurowane zasoby"), settings);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // Starts checked.
  CheckBox1->setChecked(true);
  AddControl(CheckBox1);
  Button3 = MakeButton("Button3", QStringLiteral("Zapisz konfigurację do pliku"));
  Button6 = MakeButton("Button6", QStringLiteral("Odczytaj ustawienia z pliku TVC"));
  Button7 = MakeButton("Button7", QStringLiteral("Odczytaj teksty z pliku TVT"));
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(CheckBox1),
                     static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button6),
                     static_cast<QWidget*>(Button7)}) {
    settingsRows->addWidget(w);
  }

  auto* left = new QVBoxLayout;
  left->addWidget(ConnectionGroup());
  left->addWidget(settings);
  left->addWidget(StatusGroup());
  left->addStretch();

  auto* previewLabel = new QLabel(QStringLiteral("Podgląd ustawień:"), this);
  Memo2 = new QPlainTextEdit(this);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setFont(PreviewFont());
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  const QFontMetrics metrics(Memo2->font());
  // Tab stops are four space widths apart. At 8 pixels per space, a leading TAB indents 32 pixels.
  Memo2->setTabStopDistance(metrics.horizontalAdvance(QLatin1Char(' ')) * kPreviewTabColumns);
  // Eighty 'M' widths by thirty line spacings. At 8 pixels per 'M' and 16 per line, that is 640 by
  // 480 pixels.
  Memo2->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('M')) * kPreviewColumns,
                        metrics.lineSpacing() * kPreviewLines);
  previewLabel->setBuddy(Memo2);
  AddControl(Memo2);

  // The load, append and write buttons need a target edition: unavailable until recognition.
  Button4 = MakeButton("Button4", QStringLiteral("Odczytaj konfigurację z pliku"), 0);
  Button5 = MakeButton("Button5", QStringLiteral("Dołącz konfigurację z pliku"), 0);
  Button2 = MakeButton("Button2", QStringLiteral("Zapisz konfigurację do Trivane-a"), 0);
  Button9 = MakeButton("Button9", QStringLiteral("Wyczyść ustawienia"));
  auto* previewButtons = new QHBoxLayout;
  for (QPushButton* b : {Button4, Button5, Button2, Button9}) previewButtons->addWidget(b);

  auto* right = new QVBoxLayout;
  right->addWidget(previewLabel);
  right->addWidget(Memo2, 1);
  right->addLayout(previewButtons);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  SetFrameLayout(columns);
  // Edit1 to Edit3 belong to the base class's connection group and lead the chain.
  SetTabOrder({Edit1, Edit2, Edit3, Button10, Button11, Button8, Button1, CheckBox1, Button3,
               Button6, Button7, Memo2, Button4, Button5, Button2, Button9});

  Timer1 = MakeTimer("Timer1");
  Timer2 = MakeTimer("Timer2");
  Timer3 = MakeTimer("Timer3");
  Timer4 = MakeTimer("Timer4");
  Timer5 = MakeTimer("Timer5");
  Timer7 = MakeTimer("Timer7");
  Timer8 = MakeTimer("Timer8");
  Timer9 = MakeTimer("Timer9");
  ConnectHandlers();
}

TfmWindows_Trivane_Set::~TfmWindows_Trivane_Set() = default;

void TfmWindows_Trivane_Set::ConnectHandlers() {
  using W = TfmWindows_Trivane_Set;
  // Each button pairs with its handler in one table. A new button needs an entry here, or it stays
  // unconnected.
  const std::pair<QPushButton*, void (W::*)()> buttons[] = {
      {Button1, &W::Button1Click},   {Button2, &W::Button2Click},  {Button3, &W::Button3Click},
      {Button4, &W::Button4Click},   {Button5, &W::Button5Click},  {Button6, &W::Button6Click},
      {Button7, &W::Button7Click},   {Button8, &W::Button8Click},  {Button9, &W::Button9Click},
      {Button10, &W::Button10Click}, {Button11, &W::Button11Click}};
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, handler);
  const std::pair<QTimer*, void (W::*)()> timers[] = {
      {Timer1, &W::Timer1Timer}, {Timer2, &W::Timer2Timer}, {Timer3, &W::Timer3Timer},
      {Timer4, &W::Timer4Timer}, {Timer5, &W::Timer5Timer}, {Timer7, &W::Timer7Timer},
      {Timer8, &W::Timer8Timer}, {Timer9, &W::Timer9Timer}};
  for (const auto& [timer, handler] : timers) connect(timer, &QTimer::timeout, this, handler);
}

void TfmWindows_Trivane_Set::showEvent(QShowEvent* event) {
  TToolWindowBase::showEvent(event);
  // showEvent runs on every showing. The flag limits the clearing to the first one, so showing the
  // window again does not wipe the preview.
  if (shown_) return;
  shown_ = true;
  Button9Click();
}

TEdition TfmWindows_Trivane_Set::TargetEdition() const {
  return EditionNamed(ComboBox1->currentText().toStdU16String());
}

QPushButton* TfmWindows_Trivane_Set::MakeButton(const char* name, const QString& text, int tag) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  SetTag(button, tag);
  // Only tag 1 enables; any other tag leaves the button disabled.
  button->setEnabled(tag == 1);
  AddControl(button, TEnableRule::ByTag);
  return button;
}

}  // namespace trivane
