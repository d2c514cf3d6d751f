/*
 * Builds the user resources window: a connection column with the recognise button and a locked
 * edition list, a grid of eight page slots and eight graphic slots, each with open and delete
 * buttons and an information label, a free-space label and the upload button. The slot list ResCfg
 * is loaded from the list file when the window is built. The row buttons change it and recompute
 * the free space at once, and it is saved when the window closes. Recognition fills the target
 * edition and makes Button1 available through its tag. Button1 builds a TResourcesUpload and
 * passes its flow, with the timer chain for the edition, to StartWorkflow; the shared TimerTick
 * polls it. When an upload fails, or the window closes during one, after the configuration pages
 * were wiped, the configuration read before is written to a backup file.
 */
#include "windows/windows_resources.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "windows/dialogs.h"
#include "windows/qt_text.h"
#include "workflow/config_backup.h"
#include "workflow/flash_steps.h"
#include "workflow/resource_rows.h"
#include "workflow/status_messages.h"

namespace trivane {
namespace {

const QString kHtmlFilter = QStringLiteral("Strona html|*.html");
const QString kGifFilter = QStringLiteral("Obrazki gif|*.gif");
// Where a configuration that could not be written back after an upload is kept.
constexpr char kBackupFolder[] = "backup";
// Names the backup file when the controller's record has no serial number.
constexpr char kBackupFallbackStem[] = "trivane";

// The setters are given slot indexes read back from button tags; any index outside 0 to kRows-1 is
// ignored rather than indexing past the arrays.
bool ValidSlot(int idx) {
  return idx >= 0 && idx < TfmWindows_Resources::kRows;
}

}  // namespace

TfmWindows_Resources::TfmWindows_Resources(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(QStringLiteral("Zasoby Trivane-a"), context, kInitialProgressMaximum, parent),
      flashImages_(context.FlashImages),
      workDir_(WorkDirOf(context)) {
  setObjectName(QStringLiteral("TfmWindows_Resources"));

  QVBoxLayout* connectionRows = ConnectionRows();
  Label5 = MakeHint(
      "Label5", QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."),
      ConnectionGroup());
  connectionRows->addWidget(Label5);
  Button8 = new QPushButton(QStringLiteral("Rozpoznaj Trivane-a"), ConnectionGroup());
  Button8->setObjectName(QStringLiteral("Button8"));
  Button8->setAutoDefault(false);
  SetTag(Button8, 1);
  AddControl(Button8);
  connectionRows->addWidget(Button8);
  connectionRows->addWidget(
      new QLabel(QStringLiteral("Docelowa wersja Trivane-a"), ConnectionGroup()));
  ComboBox1 = new QComboBox(ConnectionGroup());
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({QStringLiteral("KVA"), QStringLiteral("KVB")});
  // With no item shown, TargetEdition gives None, so Button1Click returns at once until
  // recognition picks an edition.
  ComboBox1->setCurrentIndex(-1);
  // Only the recognise workflow chooses the target edition.
  ComboBox1->setEnabled(false);
  connectionRows->addWidget(ComboBox1);
  connectionRows->addStretch();

  auto* resources = new QGroupBox(QStringLiteral("Strony i grafika użytkownika"), this);
  auto* grid = new QGridLayout(resources);
  for (int k = 0; k < kRows; ++k) {
    HtmlRows[k] = MakeRow(QStringLiteral("Strona \"u%1.cgi\"").arg(k + 1), k, resources, grid, k);
    // Each lambda captures its own button, and the handler reads the slot from that button's tag
    // rather than from the loop index.
    connect(HtmlRows[k].Open, &QPushButton::clicked, this,
            [this, b = HtmlRows[k].Open] { OpenHtmlClick(b); });
    connect(HtmlRows[k].Delete, &QPushButton::clicked, this,
            [this, b = HtmlRows[k].Delete] { DeleteHtmlClick(b); });
  }
  for (int k = 0; k < kRows; ++k) {
    GifRows[k] =
        MakeRow(QStringLiteral("Grafika \"s%1.gif\"").arg(k + 1), k, resources, grid, kRows + k);
    connect(GifRows[k].Open, &QPushButton::clicked, this,
            [this, b = GifRows[k].Open] { OpenGifClick(b); });
    connect(GifRows[k].Delete, &QPushButton::clicked, this,
            [this, b = GifRows[k].Delete] { DeleteGifClick(b); });
  }

  auto* freeSpace = new QGroupBox(QStringLiteral("Wolna przestrzeń"), this);
  auto* freeRows = new QVBoxLayout(freeSpace);
  Label37 = new QLabel(QStringLiteral("-"), freeSpace);
  Label37->setObjectName(QStringLiteral("Label37"));
  freeRows->addWidget(Label37);

  Button1 = new QPushButton(QStringLiteral("Załaduj zasoby"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  // Uploading needs a target edition: unavailable until recognition.
  SetTag(Button1, 0);
  Button1->setEnabled(false);
  AddControl(Button1, TEnableRule::ByTag);

  auto* left = new QVBoxLayout;
  left->addWidget(ConnectionGroup(), 1);
  left->addWidget(freeSpace);
  left->addWidget(Button1);

  auto* right = new QVBoxLayout;
  right->addWidget(resources);
  right->addWidget(StatusGroup());

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  SetFrameLayout(columns);

  Timer1 = MakeTimer("Timer1");
  Timer2 = MakeTimer("Timer2");
  Timer3 = MakeTimer("Timer3");
  Timer4 = MakeTimer("Timer4");
  Timer5 = MakeTimer("Timer5");
  Timer7 = MakeTimer("Timer7");
  for (QTimer* timer : {Timer1, Timer2, Timer3, Timer4, Timer5, Timer7}) {
    connect(timer, &QTimer::timeout, this, &TfmWindows_Resources::TimerTick);
  }
  connect(Button1, &QPushButton::clicked, this, &TfmWindows_Resources::Button1Click);
  connect(Button8, &QPushButton::clicked, this, &TfmWindows_Resources::Button8Click);

  // Each loaded name is passed back through the setters, so every row label matches the list. The
  // setters also write the same name into ResCfg again.
  ResCfg_Load(ResCfg, ResListPath(workDir_));
  for (int k = 0; k < kRows; ++k) {
    SetHtmlFileInfo(k, ResCfg.U_Cgi[static_cast<std::size_t>(k)]);
    SetGifFileInfo(k, ResCfg.S_Gif[static_cast<std::size_t>(k)]);
  }
}

TfmWindows_Resources::~TfmWindows_Resources() = default;

TfmWindows_Resources::TResourceRow TfmWindows_Resources::MakeRow(const QString& caption, int slot,
                                                                 QWidget* parent, QGridLayout* grid,
                                                                 int line) {
  TResourceRow row;
  row.Open = new QPushButton(parent);
  row.Open->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  row.Delete = new QPushButton(parent);
  row.Delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  for (QPushButton* button : {row.Open, row.Delete}) {
    button->setToolTip(caption);
    button->setAutoDefault(false);
    // Both buttons of a row carry the slot index as their tag. The open and delete handlers turn
    // it back into the index.
    SetTag(button, slot);
    AddControl(button);
  }
  row.Info = new QLabel(QStringLiteral("-"), parent);
  // Room for the longest information text: size, a blank, 16 characters and "...".
  row.Info->setMinimumWidth(row.Info->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
  grid->addWidget(new QLabel(caption, parent), line, 0);
  grid->addWidget(row.Open, line, 1);
  grid->addWidget(row.Delete, line, 2);
  grid->addWidget(row.Info, line, 3);
  return row;
}

TEdition TfmWindows_Resources::TargetEdition() const {
  // Maps the combo text to an edition; "KVA" and "KVB" are the only items it holds.
  return EditionNamed(ComboBox1->currentText().toStdU16String());
}

void TfmWindows_Resources::SetHtmlFileInfo(int Idx, std::u16string_view FileName) {
  if (!ValidSlot(Idx)) return;
  ResCfg.U_Cgi[static_cast<std::size_t>(Idx)] = FileName;
  HtmlRows[static_cast<std::size_t>(Idx)].Info->setText(ToQString(RowLabel(FileName)));
}

void TfmWindows_Resources::SetGifFileInfo(int Idx, std::u16string_view FileName) {
  if (!ValidSlot(Idx)) return;
  ResCfg.S_Gif[static_cast<std::size_t>(Idx)] = FileName;
  GifRows[static_cast<std::size_t>(Idx)].Info->setText(ToQString(RowLabel(FileName)));
}

void TfmWindows_Resources::ResourceInfo() {
  // The call is qualified with the namespace so that it reaches the free function of the same
  // name. Unqualified, it would call this member again.
  const TResourceInfo info = ::trivane::ResourceInfo(flashImages_, TargetEdition(), ResCfg);
  // The free space is stored and shown even when the assembly fails; the warning comes after.
  FreeFlash = info.FreeFlash;
  Label37->setText(ToQString(info.FreeText));
  if (!info.Ok)
    Dialogs().ShowMessage(this, TMessageKind::Warning, ToQString(kMsgNoProgramResources));
}

void TfmWindows_Resources::OpenHtmlClick(const QWidget* button) {
  const QString name = Dialogs().OpenFileName(this, kHtmlFilter);
  // An empty name leaves the slot, its label and the free space as they were.
  if (name.isEmpty()) return;
  SetHtmlFileInfo(Tag(button), name.toStdU16String());
  ResourceInfo();
}

void TfmWindows_Resources::DeleteHtmlClick(const QWidget* button) {
  // An empty name clears the slot, and the row label follows through RowLabel.
  SetHtmlFileInfo(Tag(button), {});
  ResourceInfo();
}

void TfmWindows_Resources::OpenGifClick(const QWidget* button) {
  const QString name = Dialogs().OpenFileName(this, kGifFilter);
  if (name.isEmpty()) return;
  SetGifFileInfo(Tag(button), name.toStdU16String());
  ResourceInfo();
}

void TfmWindows_Resources::DeleteGifClick(const QWidget* button) {
  SetGifFileInfo(Tag(button), {});
  ResourceInfo();
}

void TfmWindows_Resources::Button8Click() {
  // The callback makes Button1 available by setting its tag to 1, then recomputes the free space
  // for the edition just chosen.
  StartRecognition(Timer7, ComboBox1, [this] {
    // Uploading needs a target edition: from now on there is one.
    SetTag(Button1, 1);
    ResourceInfo();
  });
}

void TfmWindows_Resources::Button1Click() {
  const TEdition edition = TargetEdition();
  if (edition == TEdition::None) return;
  // Without images there is nothing to assemble against, so the operator gets a message and no
  // upload is built.
  if (flashImages_ == nullptr) {
    ShowInfo(kMsgNoProgramResources);
    return;
  }
  // Each press replaces the previous upload object. The options carry the list path.
  upload_ = std::make_unique<TResourcesUpload>(*flashImages_, edition, ResCfg,
                                               TResourcesUpload::TOptions{ResListPath(workDir_)});
  std::vector<QTimer*> timers;
  // These are the chains listed in the class comment. KVA reads the configuration and texts before
  // the flash save and writes the configuration back after it. KVB needs only the flash save,
  // because its assembly happens in the handler.
  if (edition == TEdition::KVA) {
    timers = {Timer4, Timer1, Timer2, Timer5};
  } else {
    timers = {Timer3};
  }
  StartWorkflow(
      upload_->Flow(),
      [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
        return upload_->Start(engine, std::move(connection));
      },
      std::move(timers), [this](const TWorkflowReport& report) { UploadEnded(report); });
}

void TfmWindows_Resources::UploadEnded(const TWorkflowReport& report) {
  // The free space is taken from the upload only when it got as far as assembly; otherwise the
  // value from the last ResourceInfo stays.
  if (upload_->Assembled()) FreeFlash = upload_->FreeFlash();
  // Only a failed upload whose configuration was wiped and not restored needs a backup; every
  // other ending stops here.
  if (report.What != TWorkflowReport::State::Failed || !upload_->ConfigAtRisk()) return;
  // The status line names the file after the failure.
  std::u16string message = report.Messages.empty() ? std::u16string() : report.Messages.back();
  message += u' ';
  message += KeepUnrestoredConfig();
  ShowInfo(message);
}

// The file goes to the "backup" folder under the work directory, named from the controller's
// version record and the current time. When that record has no serial number, the name falls back
// to kBackupFallbackStem.
std::u16string TfmWindows_Resources::KeepUnrestoredConfig() const {
  // The flash save has wiped the configuration pages and the configuration read before was not
  // written back: it goes to a file rather than stay only in memory.
  return upload_->KeepConfig(
      workDir_ / kBackupFolder,
      BackupStem(TrivaneVersion, kBackupFallbackStem, std::chrono::system_clock::now()));
}

void TfmWindows_Resources::TimerTick() {
  // All six timers share this handler; PollWorkflow advances whichever step of the running chain
  // is due.
  PollWorkflow();
}

void TfmWindows_Resources::closeEvent(QCloseEvent* event) {
  // The list is kept between runs whatever became of the uploads.
  ResCfg_Save(ResCfg, ResListPath(workDir_));
  // Closing abandons a running upload; one past its flash save leaves the configuration only here.
  if (upload_ != nullptr && upload_->Flow().Running() && upload_->ConfigAtRisk()) {
    KeepUnrestoredConfig();
  }
  TToolWindowBase::closeEvent(event);
}

}  // namespace trivane
