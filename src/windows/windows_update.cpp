/*
 * Builds the firmware update window and drives its two stages. Button1 runs a check workflow on
 * Timer1, and CheckDone turns a passed check into Button2's tag (1 for KVA, 2 for KVB) and enables
 * Button2. Button2Click reads that tag to start either the KVA update over Timer2–Timer9 or the
 * KVB update over Timer10–Timer12; every step timer only polls the running workflow. A count of
 * connection-field edits, taken when a check starts and compared when it ends, keeps a check about
 * another controller from enabling the update. The conversion box is cleared and locked for KVB,
 * and its earlier state comes back for KVA unless the operator clicked it in between.
 */
#include "windows/windows_update.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "windows/qt_text.h"
#include "workflow/firmware_version.h"
#include "workflow/flash_steps.h"

namespace trivane {
namespace {

// The title is the fixed text, one space, then the carried firmware version.
QString Caption() {
  return QStringLiteral("Aktualizacja TriVane-a do wersji") + QLatin1Char(' ') +
         ToQString(kCarriedFirmware);
}

// Button2's tag: the workflow a passed check chose.
constexpr int kTagKVA = 1;
// Any other tag, 0 included, makes Button2Click re-enable the controls and start nothing.
constexpr int kTagKVB = 2;

}  // namespace

// Images is made here and kept for the window's life; flash_ and workDir_ come from the context,
// and the progress maximum is sized for a whole KVA update.
TfmWindows_Update::TfmWindows_Update(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(Caption(), context, kInitialProgressMaximum, parent),
      Images(std::make_unique<TSettingsImages>()),
      flash_(FlashImagesOf(context)),
      workDir_(WorkDirOf(context)) {
  setObjectName(QStringLiteral("TfmWindows_Update"));

  Label5 = MakeHint(
      "Label5", QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."),
      ConnectionGroup());
  ConnectionRows()->addWidget(Label5);

  auto* update = new QGroupBox(QStringLiteral("Aktualizacja oprogramowania TriVane-a"), this);
  auto* rows = new QVBoxLayout(update);
  Button1 = new QPushButton(QStringLiteral("Połącz i sprawdź TriVane-a"), update);
  Button1->setObjectName(QStringLiteral("Button1"));
  CheckBox1 =
      new QCheckBox(QStringLiteral("Przeprowadź konwersję ustawień konfiguracyjnych"), update);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // On by default; a KVB check clears and locks it in CheckDone.
  CheckBox1->setChecked(true);
  Button2 = new QPushButton(QStringLiteral("Aktualizuj Trivane-a"), update);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Button2's tag chooses the workflow (1 KVA, 2 KVB); only a passed check enables it.
  SetTag(Button2, 0);
  Button2->setEnabled(false);
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(CheckBox1),
                     static_cast<QWidget*>(Button2)}) {
    rows->addWidget(w);
  }
  rows->addStretch();
  AddControl(Button1);
  AddControl(CheckBox1);
  // The Never rule matches the rule above: Button2 is turned on only by CheckDone after a passed
  // check.
  AddControl(Button2, TEnableRule::Never);

  auto* right = new QVBoxLayout;
  right->addWidget(update, 1);
  right->addWidget(StatusGroup());

  auto* columns = new QHBoxLayout;
  columns->addWidget(ConnectionGroup());
  columns->addLayout(right);
  SetFrameLayout(columns);
  SetTabOrder({Edit1, Edit2, Edit3, Button1, CheckBox1, Button2});

  Timer1 = MakeTimer("Timer1");
  Timer2 = MakeTimer("Timer2");
  Timer3 = MakeTimer("Timer3");
  Timer4 = MakeTimer("Timer4");
  Timer5 = MakeTimer("Timer5");
  Timer6 = MakeTimer("Timer6");
  // The restart-wait steps (Timer7 for KVA, Timer11 for KVB) get the restart waits as their
  // intervals; the other timers keep MakeTimer's default.
  Timer7 = MakeTimer("Timer7", kKvaRestartWaitMs);
  Timer8 = MakeTimer("Timer8");
  Timer9 = MakeTimer("Timer9");
  Timer10 = MakeTimer("Timer10");
  Timer11 = MakeTimer("Timer11", kKvbRestartWaitMs);
  Timer12 = MakeTimer("Timer12");
  ConnectHandlers();
}

TfmWindows_Update::~TfmWindows_Update() = default;

void TfmWindows_Update::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, &TfmWindows_Update::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfmWindows_Update::Button2Click);
  // Every step timer polls the running workflow once.
  for (QTimer* timer : {Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7, Timer8, Timer9,
                        Timer10, Timer11, Timer12}) {
    connect(timer, &QTimer::timeout, this, &TfmWindows_Update::PollWorkflow);
  }
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) {
    // Any change to the address, port or password counts as an edit and disables Button2.
    connect(edit, &QLineEdit::textChanged, this, &TfmWindows_Update::ConnectionEdited);
  }
  // Only the operator's own click counts: the window's setChecked emits no clicked().
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { convertBeforeKvb_.reset(); });
}

// The restart wait comes from the caller, so the KVA and KVB updates each pass their own member
// value.
TUpdatePlace TfmWindows_Update::Place(int restartWaitMs) const {
  return {.ResList = ResListPath(workDir_),
          .BackupFolder = workDir_ / kUpdateBackupFolder,
          .RestartWaitMs = restartWaitMs};
}

void TfmWindows_Update::Button1Click() {
  // Until this check passes, the workflow chosen by an earlier one may not name the controller
  // at the address now (another board swapped in, refused by its version).
  Button2->setEnabled(false);
  // The edit count at the start; CheckDone compares it with the count at the end.
  checkedFields_ = fieldEdits_;
  // A second press while the first check runs replaces it: only the newest task is polled.
  check_ = std::make_unique<TUpdateCheck>();
  StartWorkflow(
      check_->Flow(),
      [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
        return check_->Start(engine, std::move(connection));
      },
      {Timer1}, [this](const TWorkflowReport& report) { CheckDone(report); }, TControls::Untouched);
}

void TfmWindows_Update::CheckDone(const TWorkflowReport& report) {
  // The version is kept whenever it was read, even if a later check step fails; a KVA update
  // passes it on.
  if (check_->VersionRead()) TrivaneVersion = check_->Version();
  // A failed check leaves tag 0, so Button2 (already disabled by Button1Click) would start
  // nothing.
  if (report.What != TWorkflowReport::State::Succeeded) {
    SetTag(Button2, 0);
    return;
  }
  // The fields were edited while the check ran: its answer is about another controller.
  if (checkedFields_ != fieldEdits_) return;
  switch (check_->Edition()) {
    case TEdition::KVA:
      // A KVB check cleared the box only because KVB has no configuration to convert.
      if (convertBeforeKvb_) {
        CheckBox1->setChecked(*convertBeforeKvb_);
        convertBeforeKvb_.reset();
      }
      CheckBox1->setEnabled(true);
      SetTag(Button2, kTagKVA);
      break;
    case TEdition::KVB:
      // Only the first KVB check records the box, so a second KVB check in a row does not store
      // the forced false.
      if (!convertBeforeKvb_) convertBeforeKvb_ = CheckBox1->isChecked();
      CheckBox1->setEnabled(false);
      CheckBox1->setChecked(false);
      SetTag(Button2, kTagKVB);
      break;
    // No edition recognised: Button2 stays disabled and its tag is left as it was.
    case TEdition::None:
      return;
  }
  Button2->setEnabled(true);
}

void TfmWindows_Update::ConnectionEdited() {
  ++fieldEdits_;
  Button2->setEnabled(false);
}

void TfmWindows_Update::Button2Click() {
  // Controls go off before the switch; the default branch turns them back on because no workflow
  // starts.
  Controls_Disable();
  // After a KVA update its decoded configuration is copied to Settings; a KVB update has no such
  // step.
  const auto keep = [this](const TWorkflowReport&) {
    if (kva_ != nullptr) Settings = kva_->Settings();
  };
  switch (Tag(Button2)) {
    case kTagKVA:
      // Only one update object exists at a time: the other edition's is dropped first.
      kvb_.reset();
      // The update uses the version from the last check and the conversion box as it is at this
      // click.
      kva_ = std::make_unique<TUpdateKVA>(*Images, flash_, TrivaneVersion, CheckBox1->isChecked(),
                                          Place(KvaRestartWaitMs));
      StartWorkflow(
          kva_->Flow(),
          [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
            return kva_->Start(engine, std::move(connection));
          },
          {Timer2, Timer3, Timer4, Timer5, Timer6, Timer7, Timer8, Timer9}, keep);
      return;
    case kTagKVB:
      kva_.reset();
      // A KVB update takes only the flash images and the place, with no configuration images or
      // version.
      kvb_ = std::make_unique<TUpdateKVB>(flash_, Place(KvbRestartWaitMs));
      StartWorkflow(kvb_->Flow(),
                    [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
                      return kvb_->Start(engine, std::move(connection));
                    },
                    {Timer10, Timer11, Timer12});
      return;
    default:
      Controls_Enable();
      return;
  }
}

}  // namespace trivane
