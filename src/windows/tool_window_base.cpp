#include "windows/tool_window_base.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVariant>

#include "windows/qt_text.h"

namespace trivane {
namespace {

constexpr char kTagProperty[] = "Tag";

}  // namespace

TToolWindowBase::TToolWindowBase(const QString& caption, const TToolContext& context,
                                 int progressMaximum, QWidget* parent)
    : TToolFrame(caption, parent),
      dialogs_(&DialogsOf(context)),
      transport_(context.Transport),
      connection_(MakeConnectionGroup(QStringLiteral("Parametry połączenia"), kConnectionEdits,
                                      context.Presets, this)),
      status_(MakeStatusGroup(progressMaximum, this)) {
  Edit1 = connection_.Host;
  Edit2 = connection_.Port;
  Edit3 = connection_.Password;
  SInfo = status_.SInfo;
  ProgressBar1 = status_.ProgressBar1;
  AddControl(Edit1);
  AddControl(Edit2);
  AddControl(Edit3);
}

TToolWindowBase::~TToolWindowBase() {
  StopTimersAndEngine();
}

int TToolWindowBase::Tag(const QWidget* widget) {
  return widget->property(kTagProperty).toInt();
}

void TToolWindowBase::SetTag(QWidget* widget, int tag) {
  widget->setProperty(kTagProperty, tag);
}

void TToolWindowBase::AddControl(QWidget* control, TEnableRule rule) {
  controls_.push_back({control, rule});
}

QTimer* TToolWindowBase::MakeTimer(const char* name, int intervalMs) {
  auto* timer = new QTimer(this);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(intervalMs);
  timers_.push_back(timer);
  return timer;
}

void TToolWindowBase::Controls_Disable() {
  for (const TControl& control : controls_) control.Widget->setEnabled(false);
}

void TToolWindowBase::Controls_Enable() {
  for (const TControl& control : controls_) {
    switch (control.Rule) {
      case TEnableRule::Always:
        control.Widget->setEnabled(true);
        break;
      case TEnableRule::ByTag:
        control.Widget->setEnabled(Tag(control.Widget) == 1);
        break;
      case TEnableRule::Never:
        break;
    }
  }
}

TConnection TToolWindowBase::ReadConnectionFields() {
  if (!CommTask) {
    CommTask = transport_ ? std::make_unique<TCommTask>(transport_) : std::make_unique<TCommTask>();
  }
  return ReadConnection(Edit1->text().toStdU16String(), Edit2->text().toStdU16String(),
                        Edit3->text().toStdU16String());
}

void TToolWindowBase::StartStep(QTimer* timer, std::u16string_view message, const TQueue& queue,
                                int progressMaximum) {
  const TConnection connection = ReadConnectionFields();
  Id = queue(*CommTask, connection);
  ShowInfo(message);
  if (progressMaximum != kKeepMaximum) ProgressBar1->setMaximum(progressMaximum);
  ProgressBar1->setValue(0);
  timer->start();
  Controls_Disable();
}

void TToolWindowBase::NextStep(QTimer* timer, std::u16string_view message, const TQueue& queue) {
  const TConnection connection = ReadConnectionFields();
  Id = queue(*CommTask, connection);
  ShowInfo(message);
  timer->start();
}

bool TToolWindowBase::PollStep(QTimer* timer, const TStepSpec& step,
                               std::span<std::uint8_t> result) {
  // Only a step started here can be polled; without an engine there is nothing to wait for.
  if (!CommTask) return false;
  std::uint8_t progres = 0;
  const TStatus status =
      CommTask->GetTaskStatus(Id, TaskResultRefs{.Progres = &progres, .ResBufor = result});
  const TPollReaction reaction = ReactToStatus(status, progres, step);
  switch (reaction.What) {
    case TPollReaction::Action::Wait:
      return false;
    case TPollReaction::Action::Progress:
      ProgressBar1->setValue(reaction.Progress);
      return false;
    case TPollReaction::Action::Fail:
      timer->stop();
      ShowInfo(reaction.Message);
      Controls_Enable();
      return false;
    case TPollReaction::Action::Done:
      timer->stop();
      return true;
  }
  return false;
}

void TToolWindowBase::FinishWorkflow(std::u16string_view message, int progress) {
  if (progress != kKeepProgress) ProgressBar1->setValue(progress);
  ShowInfo(message);
  Controls_Enable();
}

void TToolWindowBase::ShowInfo(std::u16string_view message) {
  SInfo->setText(ToQString(message));
  SInfo->repaint();
}

void TToolWindowBase::closeEvent(QCloseEvent* event) {
  StopTimersAndEngine();
  TToolFrame::closeEvent(event);
}

void TToolWindowBase::StopTimersAndEngine() {
  for (QTimer* timer : timers_) timer->stop();
  CommTask.reset();
}

}  // namespace trivane
