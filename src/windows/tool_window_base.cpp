#include "windows/tool_window_base.h"

#include <QCloseEvent>
#include <QComboBox>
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
  // A coarse timer may fire 5 % early, and a restart wait that ends half a second early sends
  // the next task to a controller that is still starting.
  timer->setTimerType(Qt::PreciseTimer);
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

void TToolWindowBase::StartWorkflow(TWorkflow& flow, const TStarter& start,
                                    std::vector<QTimer*> timers, TOnEnd onEnd, TControls controls) {
  // A workflow still polling (a check the operator did not wait for) would otherwise go on
  // ticking into this one, and any tick ends a wait step at once.
  for (QTimer* timer : timers_) timer->stop();
  ReadConnectionFields();
  flow_ = &flow;
  flowTimers_ = std::move(timers);
  onEnd_ = std::move(onEnd);
  flowControls_ = controls;
  // A controller that restarted has dropped every connection: the workflow asks for a fresh
  // engine rather than reuse the old one's.
  flow.SetEngineRenewal([this]() -> TCommTask& {
    CommTask.reset();
    ReadConnectionFields();
    return *CommTask;
  });
  const TWorkflowReport report = start(*CommTask, [this] { return ReadConnectionFields(); });
  if (!report.Ended() && controls == TControls::DisabledWhileRunning) Controls_Disable();
  ShowReport(report);
}

void TToolWindowBase::StartRecognition(QTimer* timer, QComboBox* target,
                                       std::function<void()> recognised) {
  recognise_ = std::make_unique<TRecogniseFlow>();
  StartWorkflow(
      recognise_->Flow(),
      [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
        return recognise_->Start(engine, std::move(connection));
      },
      {timer},
      [this, target, recognised = std::move(recognised)](const TWorkflowReport& report) {
        if (report.What != TWorkflowReport::State::Succeeded) return;
        TrivaneVersion = recognise_->Version();
        const TEdition edition = recognise_->Edition();
        if (edition == TEdition::None) {
          target->setCurrentIndex(-1);
          return;
        }
        target->setCurrentIndex(target->findText(ToQString(EditionName(edition))));
        if (recognised) recognised();
      });
}

void TToolWindowBase::PollWorkflow() {
  // Only a workflow started here can be polled; a late tick after its end finds none.
  if (flow_ == nullptr) return;
  ShowReport(flow_->Poll());
}

void TToolWindowBase::ShowReport(const TWorkflowReport& report) {
  if (report.Ended() || report.StepChanged) {
    // One timer at a time: the old step's timer stops before the next one starts.
    for (QTimer* timer : flowTimers_) timer->stop();
  }
  for (const std::u16string& message : report.Messages) ShowInfo(message);
  if (report.Maximum) ProgressBar1->setMaximum(*report.Maximum);
  if (report.Progress) ProgressBar1->setValue(*report.Progress);
  if (report.Ended()) {
    flow_ = nullptr;
    const TOnEnd onEnd = std::move(onEnd_);
    onEnd_ = {};
    if (onEnd) onEnd(report);
    if (flowControls_ == TControls::DisabledWhileRunning) Controls_Enable();
    return;
  }
  if (report.StepChanged) {
    const auto step = static_cast<std::size_t>(report.Step);
    if (step < flowTimers_.size()) {
      QTimer* timer = flowTimers_[step];
      timer->setInterval(flow_->StepAt(report.Step).IntervalMs);
      timer->start();
    }
  }
}

void TToolWindowBase::ShowInfo(std::u16string_view message) {
  SetStatusText(SInfo, ToQString(message));
  SInfo->repaint();
}

void TToolWindowBase::closeEvent(QCloseEvent* event) {
  StopTimersAndEngine();
  TToolFrame::closeEvent(event);
}

void TToolWindowBase::StopTimersAndEngine() {
  for (QTimer* timer : timers_) timer->stop();
  flow_ = nullptr;
  CommTask.reset();
}

}  // namespace trivane
