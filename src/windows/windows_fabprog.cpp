/*
 * Drives factory programming of a board and the recording of its result. Button1 (or Button3)
 * fills serial and MAC from run_ and opens the three lists. Button2 personalises the images and
 * starts a worker thread that programs the chip through the STM32 bootloader; the worker reports
 * back only through calls queued to the window's thread. When the bootloader ends, an F405 board
 * is finished at once; any other board is replugged and taken through a network data-flash
 * workflow that Timer1 polls. busy_ makes every button and list handler return during a run, and
 * BreakOff tears everything down in one place.
 */
#include "windows/windows_fabprog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "factory/stm32_bootloader.h"
#include "link/utf16.h"
#include "windows/connection_group.h"
#include "windows/dialogs.h"
#include "windows/qt_text.h"
#include "windows/tool_context.h"
#include "workflow/connection.h"
#include "workflow/firmware_version.h"
#include "workflow/workflow.h"

namespace trivane {
namespace {

// ComboBox1 offers COM1: to COM16:. Index 0 is port 1, and Button2Click adds 1 to the index to get
// the port number.
constexpr int kComPorts = 16;
constexpr int kTimer1IntervalMs = 100;
constexpr int kSerialMaxLength = static_cast<int>(kSerialChars);
constexpr char16_t kDbServerPreset[] = u"192.168.0.41";

QString Caption() {
  return QStringLiteral("Programator fabryczny wersja") + QLatin1Char(' ') +
         ToQString(kCarriedFirmware);
}

std::u16string FromQ(const QString& text) {
  return text.toStdU16String();
}

// The database password is not built in: the bench sets TRIVANE_DB_PASSWORD, or the operator
// types it.
QString DbPasswordPreset() {
  const char* text = std::getenv(kEnvDbPassword);
  return text == nullptr ? QString() : QString::fromUtf8(text);
}

QComboBox* MakeList(const char* name, const QStringList& items, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

void AddRow(QVBoxLayout* rows, const QString& label, QWidget* field) {
  rows->addWidget(new QLabel(label, field->parentWidget()));
  rows->addWidget(field);
}

}  // namespace

// The callbacks given to run_ read Memo1 and ProgressBar1 when they are called. Both are created
// further down, so run_ must not report before the constructor ends.
TfmWindows_FabProg::TfmWindows_FabProg(const TToolContext& context, QWidget* parent)
    : TToolFrame(Caption(), parent),
      dialogs_(DialogsOf(context)),
      images_(FlashImagesOf(context)),
      transport_(context.Transport),
      run_(TFactoryFace{
          .Status = [this](std::u16string_view text) { Status(ToQString(text)); },
          .Log = [this](std::u16string_view text) { Memo1->appendPlainText(ToQString(text)); },
          .Progress = [this](std::int32_t value) { ProgressBar1->setValue(value); },
          .Maximum = [this](std::int32_t value) { ProgressBar1->setMaximum(value); }}) {
  setObjectName(QStringLiteral("TfmWindows_FabProg"));

  // The control password preset is the controller's factory default (context presets).
  const TConnectionGroup connection = MakeConnectionGroup(QStringLiteral("Parametry połączenia"),
                                                          kConnectionEdits, context.Presets, this);
  Edit1 = connection.Host;
  Edit2 = connection.Port;
  Edit3 = connection.Password;
  // The controller's address, port and password keep their presets and cannot be edited here.
  // BootloaderEnded still reads them for the data-flash phase.
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) edit->setEnabled(false);

  QStringList ports;
  for (int i = 1; i <= kComPorts; ++i) ports << QStringLiteral("COM%1:").arg(i);
  ComboBox1 = MakeList("ComboBox1", ports, connection.Group);
  ComboBox1->setCurrentIndex(0);
  AddRow(connection.Rows, QStringLiteral("Port programatora"), ComboBox1);
  Edit4 = MakeEdit("Edit4", ToQString(kDbServerPreset), connection.Group);
  AddRow(connection.Rows, QStringLiteral("Serwer bazy danych"), Edit4);
  Edit5 = MakeEdit("Edit5", DbPasswordPreset(), connection.Group);
  Edit5->setEchoMode(QLineEdit::Password);
  AddRow(connection.Rows, QStringLiteral("Hasło bazy danych"), Edit5);
  connection.Rows->addStretch();

  Label1 = MakeHint("Label1",
                    QStringLiteral("Trivane musi być podłączony do programatora oraz sieci LAN o "
                                   "następujących parametrach 192.168.0.xxx oraz 255.255.255.0"),
                    this);

  auto* factory = new QGroupBox(QStringLiteral("Programowanie fabryczne Trivane-a"), this);
  auto* factoryRows = new QVBoxLayout(factory);
  Button1 = MakeButton("Button1", QStringLiteral("Przygotuj program"), factory);
  factoryRows->addWidget(Button1);
  Edit6 = MakeEdit("Edit6", QString(), factory);
  Edit6->setMaxLength(kSerialMaxLength);
  Edit6->setEnabled(false);
  AddRow(factoryRows, QStringLiteral("Numer seryjny"), Edit6);
  Edit7 = MakeEdit("Edit7", QString(), factory);
  Edit7->setEnabled(false);
  AddRow(factoryRows, QStringLiteral("Numer MAC"), Edit7);
  ComboBox2 = MakeList("ComboBox2", {QStringLiteral("PL")}, factory);
  AddRow(factoryRows, QStringLiteral("Język"), ComboBox2);
  ComboBox3 = MakeList("ComboBox3",
                       {QStringLiteral("KVAC"), QStringLiteral("KVAD"), QStringLiteral("KVBC"),
                        QStringLiteral("KVBD")},
                       factory);
  AddRow(factoryRows, QStringLiteral("Wykonanie"), ComboBox3);
  ComboBox4 = MakeList(
      "ComboBox4", {QStringLiteral("M1Q"), QStringLiteral("M2Q"), QStringLiteral("M3Q")}, factory);
  AddRow(factoryRows, QStringLiteral("Podtyp"), ComboBox4);
  // The lists start with no selection and disabled, so Choice gives empty text for each until the
  // operator picks. EnableLists opens them after a prepare or a refresh.
  for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) {
    list->setCurrentIndex(-1);
    list->setEnabled(false);
  }
  Button2 = MakeButton("Button2", QStringLiteral("Programuj Trivane-a"), factory);
  // Button2 stays off until a prepare with complete lists, a refresh, or a list change passes
  // run_'s check.
  Button2->setEnabled(false);
  factoryRows->addWidget(Button2);

  const TStatusGroup status = MakeStatusGroup(kFactoryMaxF101, this);
  GroupBox = status.Group;
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  // The caption is this window's status line; SInfo stays, hidden, holding the same text.
  SInfo = status.SInfo;
  SInfo->hide();
  ProgressBar1 = status.ProgressBar1;
  Memo1 = new QPlainTextEdit(GroupBox);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setMinimumSize(360, 160);
  GroupBox->layout()->addWidget(Memo1);
  Button3 = MakeButton("Button3", QStringLiteral("Odśwież program"), this);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTimer1IntervalMs);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4})
    connect(list, &QComboBox::activated, this, [this] { ComboBoxChange(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(factory);
  right->addWidget(GroupBox);
  right->addWidget(Button3);
  right->addStretch();

  auto* columns = new QHBoxLayout;
  columns->addWidget(connection.Group);
  columns->addLayout(right);
  SetFrameLayout(columns);
}

TfmWindows_FabProg::~TfmWindows_FabProg() {
  // The run's queued reports die with this object.
  BreakOff();
}

// Stops things in this order: timer, bootloader cancel, worker join, then workflow and engine, and
// clears busy_. It returns whether a run was in progress, which closeEvent uses to report the
// abandonment.
bool TfmWindows_FabProg::BreakOff() {
  Timer1->stop();
  const bool running = busy_;
  if (STM32BootLoader) STM32BootLoader->Cancel();
  JoinWorker();
  flow_.reset();
  CommTask.reset();
  busy_ = false;
  return running;
}

void TfmWindows_FabProg::closeEvent(QCloseEvent* event) {
  if (BreakOff()) {
    Status(ToQString(kMsgRunBrokenOff));
    Memo1->appendPlainText(ToQString(kMsgRunBrokenOff));
  }
  TToolFrame::closeEvent(event);
}

void TfmWindows_FabProg::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

// The group box title is the visible status line. The tooltip shows text the title cuts off, SInfo
// keeps a copy, and the repaint makes each message appear at once.
void TfmWindows_FabProg::Status(const QString& text) {
  GroupBox->setTitle(text);
  GroupBox->setToolTip(text);
  SetStatusText(SInfo, text);
  GroupBox->repaint();
}

// A list with no current item gives an empty string, so an unpicked list reads as missing rather
// than as its first item.
TFactoryChoice TfmWindows_FabProg::Choice() const {
  const auto text = [](const QComboBox* list) {
    return list->currentIndex() < 0 ? std::u16string() : FromQ(list->currentText());
  };
  return {text(ComboBox2), text(ComboBox3), text(ComboBox4)};
}

// Host and password become UTF-8 std::string through toStdString. The port is taken from the
// environment on each call, not from the window.
TDbSettings TfmWindows_FabProg::DbSettings() const {
  TDbSettings settings;
  settings.Host = Edit4->text().toStdString();
  // 3306 on the bench; TRIVANE_DB_PORT points the window at a throwaway server elsewhere.
  settings.Port = DbPortFromEnvironment();
  settings.Password = Edit5->text().toStdString();
  return settings;
}

// Switches the three buttons and the port and database fields together. The three lists are
// handled separately, by EnableLists and by Button2Click.
void TfmWindows_FabProg::SetButtons(bool enabled) {
  for (QPushButton* button : {Button1, Button2, Button3}) button->setEnabled(enabled);
  for (QWidget* field : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Edit4),
                         static_cast<QWidget*>(Edit5)})
    field->setEnabled(enabled);
}

void TfmWindows_FabProg::EnableLists() {
  for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) list->setEnabled(true);
}

// Ignored during a run, and changes nothing unless run_ reports Ready. If the lists still hold the
// previous unit's picks and Choice().Complete() accepts them, Button2 is enabled at once;
// otherwise the status line asks for a choice.
void TfmWindows_FabProg::Button1Click() {
  if (busy_) return;
  if (run_.Prepare(DbSettings(), Today()) != TFactoryRun::TPrepared::Ready) return;
  Edit6->setText(ToQString(run_.Serial()));
  Edit7->setText(ToQString(run_.Mac()));
  EnableLists();
  const bool ready = Choice().Complete();
  Button2->setEnabled(ready);
  Status(ToQString(ready ? kMsgReady : kMsgChoose));
}

// A cancelled input dialog passes an empty text to Refresh. Afterwards the serial and MAC are
// shown again, and ComboBoxChange may enable Button2.
void TfmWindows_FabProg::Button3Click() {
  if (busy_) return;
  QString text;
  if (!dialogs_.InputQuery(this, ToQString(kRefreshTitle), ToQString(kRefreshPrompt), text))
    text.clear();
  run_.Refresh(FromQ(text));
  Edit6->setText(ToQString(run_.Serial()));
  Edit7->setText(ToQString(run_.Mac()));
  EnableLists();
  ComboBoxChange();
}

void TfmWindows_FabProg::ComboBoxChange() {
  if (busy_) return;
  if (run_.ListCheck(Choice())) Button2->setEnabled(true);
}

void TfmWindows_FabProg::Button2Click() {
  if (busy_) return;
  Memo1->clear();
  // The choice is frozen here, so STM32SuccessAndRegister finishes with the lists as they were
  // when the run started.
  choice_ = Choice();
  STM32BootLoader.reset();
  STM32BootLoader = std::make_unique<TSTM32BootLoader>();
  // Called on the worker thread: everything it shows is handed to this thread.
  STM32BootLoader->SetOnSTM32Info([this](std::uint8_t progress, const std::string& info) {
    QMetaObject::invokeMethod(
        this, [this, progress, info] { STM32Info(progress, info); }, Qt::QueuedConnection);
  });
  // A failed personalisation returns before busy_ is set, so the controls stay as they were.
  if (!run_.Personalise(images_, choice_, *STM32BootLoader)) return;

  busy_ = true;
  SetButtons(false);
  for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) list->setEnabled(false);
  // The previous worker must be joined before worker_ is assigned, because assigning to a joinable
  // std::thread calls std::terminate.
  JoinWorker();
  const auto port = static_cast<std::uint8_t>(ComboBox1->currentIndex() + 1);
  // The board and the bootloader pointer are copied into the thread. The thread uses this only to
  // queue BootloaderEnded.
  const TFactoryBoard board = *run_.Board();
  TSTM32BootLoader* boot = STM32BootLoader.get();
  worker_ = std::thread([this, boot, port, board] {
    // A port that does not open is reported by the programming run itself.
    boot->OpenPort(port);
    const bool ok = TFactoryRun::ProgramChip(*boot, board);
    boot->ClosePort();
    QMetaObject::invokeMethod(
        this, [this, ok] { BootloaderEnded(ok); }, Qt::QueuedConnection);
  });
}

// Runs on the window's thread through the queued call. An empty info only moves the progress
// through run_. A non-empty one also goes to the status line and the log, which scrolls to its
// end.
void TfmWindows_FabProg::STM32Info(std::uint8_t progress, const std::string& info) {
  if (!info.empty()) {
    const QString text = QString::fromStdString(info);
    Status(text);
    Memo1->appendPlainText(text);
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
  }
  run_.BootProgress(progress);
  ProgressBar1->repaint();
}

// Joins the worker, which queued this call as its last act. A failure unlocks the window for a
// retry, and an F405 board is finished at once. Any other board gets the replug message and then
// the data-flash workflow over the network.
void TfmWindows_FabProg::BootloaderEnded(bool ok) {
  JoinWorker();
  if (!ok) {
    // The client has reported why; the run may be repeated at once.
    busy_ = false;
    SetButtons(true);
    EnableLists();
    return;
  }
  if (*run_.Board() == TFactoryBoard::F405) {
    STM32SuccessAndRegister();
    return;
  }
  dialogs_.ShowMessage(this, TMessageKind::Information, ToQString(kMsgF101Replug));
  // The board was switched off and on: a connection kept from the previous unit leads nowhere,
  // and a kept-alive socket to a board that vanished without closing it only times out.
  CommTask.reset();
  CommTask = transport_ ? std::make_unique<TCommTask>(transport_) : std::make_unique<TCommTask>();
  flow_ = run_.DataFlashPhase(images_);
  // The workflow reads the disabled connection edits each time it asks for a connection.
  TWorkflowReport report = flow_->Start(*CommTask, [this] {
    return ReadConnection(FromQ(Edit1->text()), FromQ(Edit2->text()), FromQ(Edit3->text()));
  });
  // The bar keeps what the bootloader reached until the network phase reports progress.
  report.Progress.reset();
  for (const auto& message : report.Messages) Status(ToQString(message));
  // A workflow that ended on its first report releases the controls without finishing the run.
  // Otherwise Timer1 takes over the polling.
  if (report.Ended()) {
    busy_ = false;
    SetButtons(true);
    EnableLists();
    return;
  }
  Timer1->start();
}

void TfmWindows_FabProg::Timer1Timer() {
  if (!flow_) return;
  const TWorkflowReport report = flow_->Poll();
  for (const auto& message : report.Messages) Status(ToQString(message));
  if (report.Progress) ProgressBar1->setValue(*report.Progress);
  if (!report.Ended()) return;
  Timer1->stop();
  // Success goes on to STM32SuccessAndRegister. Any other end only gives the controls back for a
  // retry.
  if (report.What == TWorkflowReport::State::Succeeded) {
    STM32SuccessAndRegister();
    return;
  }
  busy_ = false;
  SetButtons(true);
  EnableLists();
}

// Finishes the run with the database settings and the choice frozen in Button2Click, then unlocks
// the window.
void TfmWindows_FabProg::STM32SuccessAndRegister() {
  run_.Finish(DbSettings(), choice_);
  busy_ = false;
  SetButtons(true);
  EnableLists();
  // The next unit starts with "Przygotuj program" or "Odśwież program".
  Button2->setEnabled(false);
}

}  // namespace trivane
