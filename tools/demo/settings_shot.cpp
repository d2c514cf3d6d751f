// trivane-settings-shot: opens the device settings window pointed at a controller (the
// TRIVANE_HOST, TRIVANE_PORT and TRIVANE_PASSWORD presets), recognises it, reads its
// configuration as an operator would, and saves a picture of the window once the read has
// ended with "Konfiguracja OK.".
//
//   trivane-settings-shot OUT.png

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>

#include "app/data_module.h"
#include "windows/connection.h"
#include "windows/dialogs.h"
#include "windows/windows_trivane_set.h"

namespace {

using trivane::TfmWindows_Trivane_Set;

// A KVB read takes about 3.5 s on loopback; a minute means something is wrong.
constexpr int kChainTimeoutMs = 60000;

bool ChainRunning(const TfmWindows_Trivane_Set& window) {
  for (const QTimer* t : {window.Timer1, window.Timer2, window.Timer3, window.Timer4, window.Timer5,
                          window.Timer7, window.Timer8, window.Timer9}) {
    if (t->isActive()) return true;
  }
  return false;
}

// Presses the button and lets the window work until its chain has ended.
bool Run(QApplication& application, TfmWindows_Trivane_Set& window, QPushButton* button) {
  button->click();
  QElapsedTimer clock;
  clock.start();
  while (ChainRunning(window)) {
    if (clock.elapsed() > kChainTimeoutMs) return false;
    application.processEvents(QEventLoop::AllEvents, 50);
  }
  application.processEvents();
  return true;
}

// The settings section comes first and says little; the picture shows where the logic begins.
void ShowLogic(TfmWindows_Trivane_Set& window) {
  const QTextBlock logic = window.Memo2->document()->find(QStringLiteral("#logic")).block();
  if (logic.isValid()) window.Memo2->verticalScrollBar()->setValue(logic.blockNumber() - 2);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: trivane-settings-shot OUT.png\n");
    return 1;
  }
  const trivane::TDataModule1 DataModule1(application);
  trivane::TQtDialogs dialogs;
  trivane::TToolContext context;
  context.Dialogs = &dialogs;
  context.Presets = trivane::PresetsFromEnvironment();
  TfmWindows_Trivane_Set window(context);
  window.show();
  application.processEvents();

  if (!Run(application, window, window.Button8) || !Run(application, window, window.Button1)) {
    std::fprintf(stderr, "trivane-settings-shot: the read did not end\n");
    return 2;
  }
  const QString status = window.SInfo->text();
  if (status != QStringLiteral("Konfiguracja OK.")) {
    std::fprintf(stderr, "trivane-settings-shot: the read ended with \"%s\"\n",
                 status.toUtf8().constData());
    return 2;
  }
  ShowLogic(window);
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "trivane-settings-shot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d x %d\n", argv[1], window.width(), window.height());
  return 0;
}
