/*
 * Builds the window that programs an Exm16 expansion module through its controller and drives that
 * programming. The constructor lays out three columns of combos and edits, then connects Button1
 * and Timer1. A press creates the task engine if needed, hands a fresh snapshot of the choices and
 * a connection reader to programming_, and passes the reaction to Show. Show starts or stops
 * Timer1 to match each reaction and turns an optional dialog into a message box. Closing or
 * destroying the window stops the timer, drops the engine and replaces programming_.
 */
#include "windows/windows_exmv3_set.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <span>
#include <string>
#include <utility>

#include "windows/connection_group.h"
#include "windows/dialogs.h"
#include "windows/qt_text.h"

namespace trivane {
namespace {

// The ROM and speed edits take at most this many characters.
constexpr int kExmEditMaxLength = 16;
// Room beside the text of a full ROM edit for the frame and cursor.
constexpr int kRomEditMarginPx = 16;

QStringList Items(std::span<const std::u16string_view> items) {
  QStringList list;
  for (const std::u16string_view item : items) list << ToQString(item);
  return list;
}

// Builds the mapping items by index from 0 up to kExmOutputMapItemCount − 1. The constructor makes
// this list once and gives the same list to every output combo.
QStringList OutputMapItems() {
  QStringList list;
  for (std::size_t i = 0; i < kExmOutputMapItemCount; ++i) list << ToQString(ExmOutputMapItem(i));
  return list;
}

// Items are added before the preset index is set, so the preset selects among them. Every combo
// here gets preset 0 except ComboBox17, which takes kExmDataBitsPreset.
QComboBox* MakeCombo(const QString& name, const QStringList& items, int preset, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItems(items);
  combo->setCurrentIndex(preset);
  return combo;
}

// The 16-character limit is set before the text, so QLineEdit cuts a longer preset to that length.
// The ROM edits and Edit7 are made here.
QLineEdit* MakeEdit(const QString& name, std::u16string_view preset, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(kExmEditMaxLength);
  edit->setText(ToQString(preset));
  return edit;
}

QFormLayout* MakeForm(QWidget* group) {
  auto* form = new QFormLayout(group);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  return form;
}

// Joins a prefix and a decimal number: Numbered("ComboBox", 4) gives "ComboBox4". Object names and
// row labels are built this way.
QString Numbered(const char* prefix, std::size_t number) {
  return QString::fromUtf8(prefix) + QString::number(number);
}

int Index(const QComboBox* combo) {
  return combo->currentIndex();
}

std::u16string Text(const QLineEdit* edit) {
  return edit->text().toStdU16String();
}

// Maps the reaction's dialog kind onto the message kinds of TDialogs. Information, and any value
// outside the two listed cases, falls through to Information.
TMessageKind MessageKind(TExm16DialogKind kind) {
  switch (kind) {
    case TExm16DialogKind::Warning:
      return TMessageKind::Warning;
    case TExm16DialogKind::Error:
      return TMessageKind::Error;
    case TExm16DialogKind::Information:
      break;
  }
  return TMessageKind::Information;
}

}  // namespace

// dialogs_ points at the context's dialogs, so these must outlive the window. transport_ keeps the
// context's transport factory for the engine made on the first press.
TfmWindows_Exmv3_Set::TfmWindows_Exmv3_Set(const TToolContext& context, QWidget* parent)
    : TToolFrame(QStringLiteral("Ustawienia modułu rozszerzeń Exm16"), parent),
      dialogs_(&DialogsOf(context)),
      transport_(context.Transport) {
  setObjectName(QStringLiteral("TfmWindows_Exmv3_Set"));

  // Analog inputs: one box per input with its mode and the two sensor ROM codes.
  auto* analog = new QGroupBox(QStringLiteral("Ustawienia wejść analogowych modułu"), this);
  auto* analogRows = new QVBoxLayout(analog);
  // Pointers to the member fields let one loop fill the named members. The array order decides the
  // names: input 2 (i = 1) gets ComboBox2, Edit3 and Edit4.
  QComboBox** const modes[kExmAnalogInputs] = {&ComboBox1, &ComboBox2, &ComboBox3};
  QLineEdit** const roms[kExmAnalogInputs][2] = {
      {&Edit1, &Edit2}, {&Edit3, &Edit4}, {&Edit5, &Edit6}};
  // A ROM edit's minimum width is the pixel advance of the preset text in the window font plus the
  // margin, so a code of the preset's length shows whole.
  const int romWidth = fontMetrics().horizontalAdvance(ToQString(kExmRomPreset)) + kRomEditMarginPx;
  for (std::size_t i = 0; i < kExmAnalogInputs; ++i) {
    auto* input = new QGroupBox(Numbered("Tryb pracy wejścia ", i + 1), analog);
    auto* rows = new QVBoxLayout(input);
    *modes[i] = MakeCombo(Numbered("ComboBox", i + 1), Items(kExmAnalogModeItems), 0, input);
    rows->addWidget(*modes[i]);
    auto* form = new QFormLayout;
    for (std::size_t k = 0; k < 2; ++k) {
      // Edits are numbered 2·i + k + 1, so the second code of input 3 (i = 2, k = 1) becomes
      // Edit6, matching the roms table.
      QLineEdit* edit = MakeEdit(Numbered("Edit", 2 * i + k + 1), kExmRomPreset, input);
      edit->setMinimumWidth(romWidth);
      *roms[i][k] = edit;
      form->addRow(Numbered("Numer ", k + 1) + QStringLiteral(" ROM DS18B20"), edit);
    }
    rows->addLayout(form);
    analogRows->addWidget(input);
  }
  analogRows->addStretch();

  // Digital ports 3 to 6.
  auto* digital = new QGroupBox(QStringLiteral("Tryb pracy portów cyfrowych 3 do 6 modułu"), this);
  QFormLayout* digitalRows = MakeForm(digital);
  // Port numbers start at 3 while combo names start at 4: i = 0 gives ComboBox4 on the row "Port 3
  // modułu".
  QComboBox** const ports[kExmDigitalPorts] = {&ComboBox4, &ComboBox5, &ComboBox6, &ComboBox7};
  for (std::size_t i = 0; i < kExmDigitalPorts; ++i) {
    *ports[i] = MakeCombo(Numbered("ComboBox", i + 4), Items(kExmDigitalModeItems), 0, digital);
    digitalRows->addRow(Numbered("Port ", i + 3) + QStringLiteral(" modułu"), *ports[i]);
  }

  // Analog output mapping.
  auto* outputs = new QGroupBox(QStringLiteral("Mapowanie wyjść analogowych modułu"), this);
  QFormLayout* outputRows = MakeForm(outputs);
  QComboBox** const maps[kExmAnalogOutputs] = {&ComboBox8,  &ComboBox9,  &ComboBox10, &ComboBox11,
                                               &ComboBox12, &ComboBox13, &ComboBox14, &ComboBox15};
  const QStringList mapItems = OutputMapItems();
  for (std::size_t i = 0; i < kExmAnalogOutputs; ++i) {
    *maps[i] = MakeCombo(Numbered("ComboBox", i + 8), mapItems, 0, outputs);
    outputRows->addRow(Numbered("Wyjście ", i + 1), *maps[i]);
  }

  // Serial port.
  auto* serial = new QGroupBox(QStringLiteral("Ustawienia portu szeregowego modułu"), this);
  QFormLayout* serialRows = MakeForm(serial);
  ComboBox16 = MakeCombo(QStringLiteral("ComboBox16"), Items(kExmSerialModeItems), 0, serial);
  Edit7 = MakeEdit(QStringLiteral("Edit7"), kExmSpeedPreset, serial);
  ComboBox17 =
      MakeCombo(QStringLiteral("ComboBox17"), Items(kExmDataBitsItems), kExmDataBitsPreset, serial);
  ComboBox18 = MakeCombo(QStringLiteral("ComboBox18"), Items(kExmParityItems), 0, serial);
  ComboBox19 = MakeCombo(QStringLiteral("ComboBox19"), Items(kExmStopBitsItems), 0, serial);
  serialRows->addRow(QStringLiteral("Tryb pracy portu"), ComboBox16);
  serialRows->addRow(QStringLiteral("Prędkość bodów"), Edit7);
  serialRows->addRow(QStringLiteral("Bity danych"), ComboBox17);
  serialRows->addRow(QStringLiteral("Parzystość"), ComboBox18);
  serialRows->addRow(QStringLiteral("Bity stopu"), ComboBox19);

  // General: the module's own number; version and serial number are labels only.
  auto* general = new QGroupBox(QStringLiteral("Ustawienia ogólne modułu"), this);
  auto* generalRows = new QVBoxLayout(general);
  auto* number = new QFormLayout;
  ComboBox20 = MakeCombo(QStringLiteral("ComboBox20"), Items(kExmModuleItems), 0, general);
  number->addRow(QStringLiteral("Zaprogramuj jako moduł numer:"), ComboBox20);
  generalRows->addLayout(number);
  Label1 = new QLabel(QStringLiteral("Wersja oprogramowania"), general);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("Numer seryjny"), general);
  Label2->setObjectName(QStringLiteral("Label2"));
  generalRows->addWidget(Label1);
  generalRows->addWidget(Label2);

  // The controller: connection fields, the target module and the button.
  const TConnectionGroup trivane =
      MakeConnectionGroup(QStringLiteral("Trivane"), TConnectionNames{"Edit8", "Edit9", "Edit10"},
                          context.Presets, this);
  Edit8 = trivane.Host;
  Edit9 = trivane.Port;
  Edit10 = trivane.Password;
  auto* module = new QFormLayout;
  module->setRowWrapPolicy(QFormLayout::WrapAllRows);
  // ComboBox21 offers the same module items as ComboBox20, but Choices reads it as TargetModule,
  // while ComboBox20 becomes ModuleNumber.
  ComboBox21 = MakeCombo(QStringLiteral("ComboBox21"), Items(kExmModuleItems), 0, trivane.Group);
  module->addRow(QStringLiteral("Modul"), ComboBox21);
  trivane.Rows->addLayout(module);
  Button1 = new QPushButton(QStringLiteral("Programuj"), trivane.Group);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  trivane.Rows->addWidget(Button1);
  trivane.Rows->addStretch();

  // Three columns: analog inputs on the left, digital ports and output mapping in the middle, and
  // the serial, general and controller groups on the right. Each column ends in a stretch.
  auto* middle = new QVBoxLayout;
  middle->addWidget(digital);
  middle->addWidget(outputs);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(serial);
  right->addWidget(general);
  right->addWidget(trivane.Group);
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addWidget(analog);
  columns->addLayout(middle);
  columns->addLayout(right);
  SetFrameLayout(columns);
  SetTabOrder({ComboBox1,  Edit1,      Edit2,      ComboBox2,  Edit3,      Edit4,      ComboBox3,
               Edit5,      Edit6,      ComboBox4,  ComboBox5,  ComboBox6,  ComboBox7,  ComboBox8,
               ComboBox9,  ComboBox10, ComboBox11, ComboBox12, ComboBox13, ComboBox14, ComboBox15,
               ComboBox16, Edit7,      ComboBox17, ComboBox18, ComboBox19, ComboBox20, Edit8,
               Edit9,      Edit10,     ComboBox21, Button1});

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(TWorkflow::kPollIntervalMs);
  connect(Button1, &QPushButton::clicked, this, &TfmWindows_Exmv3_Set::Button1Click);
  connect(Timer1, &QTimer::timeout, this, &TfmWindows_Exmv3_Set::Timer1Timer);
}

// Stops polling and destroys the engine before the members and child widgets go.
TfmWindows_Exmv3_Set::~TfmWindows_Exmv3_Set() {
  StopTimerAndEngine();
}

// Reads every control afresh. Combos contribute their indices (-1 when nothing is selected), not
// their text, while the ROM codes and the speed go as typed text.
TExm16Choices TfmWindows_Exmv3_Set::Choices() const {
  TExm16Choices c;
  const QComboBox* const modes[] = {ComboBox1, ComboBox2, ComboBox3};
  const QLineEdit* const roms[][2] = {{Edit1, Edit2}, {Edit3, Edit4}, {Edit5, Edit6}};
  for (std::size_t i = 0; i < kExmAnalogInputs; ++i) {
    c.AnalogMode[i] = Index(modes[i]);
    c.Rom1[i] = Text(roms[i][0]);
    c.Rom2[i] = Text(roms[i][1]);
  }
  const QComboBox* const ports[] = {ComboBox4, ComboBox5, ComboBox6, ComboBox7};
  for (std::size_t i = 0; i < kExmDigitalPorts; ++i) c.DigitalMode[i] = Index(ports[i]);
  const QComboBox* const maps[] = {ComboBox8,  ComboBox9,  ComboBox10, ComboBox11,
                                   ComboBox12, ComboBox13, ComboBox14, ComboBox15};
  for (std::size_t i = 0; i < kExmAnalogOutputs; ++i) c.OutputMap[i] = Index(maps[i]);
  c.SerialMode = Index(ComboBox16);
  c.Speed = Text(Edit7);
  c.DataBits = Index(ComboBox17);
  c.Parity = Index(ComboBox18);
  c.StopBits = Index(ComboBox19);
  c.ModuleNumber = Index(ComboBox20);
  c.TargetModule = Index(ComboBox21);
  return c;
}

// Reads the three connection edits on each call. Button1Click passes this in as a callback, so the
// fields are read when programming_ calls it, not at the press.
TConnection TfmWindows_Exmv3_Set::ReadConnectionFields() {
  return ReadConnection(Text(Edit8), Text(Edit9), Text(Edit10));
}

// The engine is made on the first press and kept for later presses until the window closes. It
// uses the context's transport factory when there is one and the default otherwise.
void TfmWindows_Exmv3_Set::Button1Click() {
  if (!CommTask) {
    CommTask = transport_ ? std::make_unique<TCommTask>(transport_) : std::make_unique<TCommTask>();
  }
  // Start receives the engine, the current choices and the connection reader. Its first reaction
  // goes through Show, which starts Timer1 when polling is asked for.
  Show(programming_->Start(*CommTask, Choices(), [this] { return ReadConnectionFields(); }));
  // Exm16 and Id are copied from programming_ after Start, so they describe the task just queued.
  Exm16 = programming_->Exm16();
  Id = programming_->TaskId();
}

void TfmWindows_Exmv3_Set::Timer1Timer() {
  // A tick that was already queued when the window closed finds no engine.
  if (!CommTask) {
    Timer1->stop();
    return;
  }
  Show(programming_->Poll());
}

void TfmWindows_Exmv3_Set::Show(const TExm16Reaction& reaction) {
  // The timer is settled before a dialog opens: a modal dialog keeps the timers running.
  if (!reaction.Polling) {
    Timer1->stop();
  } else if (!Timer1->isActive()) {
    Timer1->start();
  }
  if (reaction.Dialog) {
    dialogs_->ShowMessage(this, MessageKind(reaction.Dialog->Kind),
                          ToQString(reaction.Dialog->Text));
  }
}

void TfmWindows_Exmv3_Set::closeEvent(QCloseEvent* event) {
  StopTimerAndEngine();
  TToolFrame::closeEvent(event);
}

void TfmWindows_Exmv3_Set::StopTimerAndEngine() {
  if (Timer1 != nullptr) Timer1->stop();
  // A later press finds CommTask empty and makes a new engine.
  CommTask.reset();
  programming_ = std::make_unique<TExm16Programming>();
}

}  // namespace trivane
