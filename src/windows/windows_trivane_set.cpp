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

#include "windows/qt_text.h"
#include "windows/recognise.h"

namespace trivane {
namespace {

// Roughly 80 columns by 30 lines of the monospaced preview.
constexpr int kPreviewColumns = 80;
constexpr int kPreviewLines = 30;

// Judged by the glyphs' advances: some monospaced families do not declare themselves fixed-pitch
// to the font database, and machines without "Courier New" fall back to whatever is there.
bool IsMonospaced(const QFont& font) {
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

QFont PreviewFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (IsMonospaced(font)) return font;
  for (const char* family :
       {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"}) {
    QFont candidate(QString::fromLatin1(family));
    candidate.setStyleHint(QFont::Monospace);
    if (IsMonospaced(candidate)) return candidate;
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

TfmWindows_Trivane_Set::TfmWindows_Trivane_Set(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(QStringLiteral("Ustawienia trivane-a"), context, kInitialProgressMaximum,
                      parent) {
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
  SetTabOrder({Edit1, Edit2, Edit3, Button10, Button11, Button8, Button1, CheckBox1, Button3,
               Button6, Button7, Memo2, Button4, Button5, Button2, Button9});

  Timer7 = MakeTimer("Timer7");
  connect(Button8, &QPushButton::clicked, this, &TfmWindows_Trivane_Set::Button8Click);
  connect(Timer7, &QTimer::timeout, this, &TfmWindows_Trivane_Set::Timer7Timer);
}

QPushButton* TfmWindows_Trivane_Set::MakeButton(const char* name, const QString& text, int tag) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  SetTag(button, tag);
  button->setEnabled(tag == 1);
  AddControl(button, TEnableRule::ByTag);
  return button;
}

void TfmWindows_Trivane_Set::Button8Click() {
  StartStep(Timer7, kMsgReadingVersion, [](TCommTask& engine, const TConnection& c) {
    return engine.AddTaskVersion(c.Host, c.Port, c.Pass, c.Keep);
  });
}

void TfmWindows_Trivane_Set::Timer7Timer() {
  if (!PollStep(Timer7, TStepSpec{TStepKind::Read}, ResultBytes(TrivaneVersion))) return;
  const TRecognition recognition = Recognise(TrivaneVersion);
  for (const std::u16string& message : recognition.Messages) ShowInfo(message);
  if (recognition.Edition == TEdition::None) {
    ComboBox1->setCurrentIndex(-1);
  } else {
    const std::u16string_view name = EditionName(recognition.Edition);
    ComboBox1->setCurrentIndex(ComboBox1->findText(ToQString(name)));
    for (QPushButton* b : {Button4, Button5, Button2}) SetTag(b, 1);
  }
  Controls_Enable();
}

}  // namespace trivane
