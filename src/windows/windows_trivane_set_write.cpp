// The settings window's workflows that change the controller: writing the images (Button2,
// Timer4-Timer5) and switching the web server (Button10/Timer8, Button11/Timer9). Both are
// defined in the workflow library; the window shows what they report.

#include <QTimer>

#include "windows/windows_trivane_set.h"

namespace trivane {

void TfmWindows_Trivane_Set::Button2Click() {
  // Whatever the window holds now goes out: the engine copies each image as it is queued.
  write_ = std::make_unique<TSettingsWrite>(*Images, TargetEdition());
  StartWorkflow(write_->Flow(),
                [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
                  return write_->Start(engine, std::move(connection));
                },
                {Timer4, Timer5});
}

void TfmWindows_Trivane_Set::Timer4Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::Timer5Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::SwitchHttp(bool on, QTimer* timer) {
  http_ = std::make_unique<THttpSwitch>(on);
  StartWorkflow(http_->Flow(),
                [this](TCommTask& engine, TWorkflow::TConnectionSource connection) {
                  return http_->Start(engine, std::move(connection));
                },
                {timer});
}

void TfmWindows_Trivane_Set::Button10Click() {
  SwitchHttp(true, Timer8);
}

void TfmWindows_Trivane_Set::Timer8Timer() {
  PollWorkflow();
}

void TfmWindows_Trivane_Set::Button11Click() {
  SwitchHttp(false, Timer9);
}

void TfmWindows_Trivane_Set::Timer9Timer() {
  PollWorkflow();
}

}  // namespace trivane
