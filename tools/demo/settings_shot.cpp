// trivane-settings-shot: opens the device settings window pointed at a controller (the
// TRIVANE_HOST, TRIVANE_PORT and TRIVANE_PASSWORD presets), recognises it, reads its
// configuration as an operator would, and saves a picture of the window once the read has
// ended with "Konfiguracja OK.". Given a text file that does not code and a second picture, it
// then loads that file as an operator would and saves the window with the coder's message.
//
//   trivane-settings-shot OUT.png [BAD.tvnx ERROR.png]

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
#include "windows/dialogs.h"
#include "windows/windows_trivane_set.h"
#include "workflow/connection.h"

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

// The file dialogs answer with the file the picture needs; messages go to Qt's own dialogs.
class TChosenFile final : public trivane::TDialogs {
 public:
  explicit TChosenFile(QString file) : file_(std::move(file)) {}
  void ShowMessage(QWidget* parent, trivane::TMessageKind kind, const QString& text) override {
    qt_.ShowMessage(parent, kind, text);
  }
  QString OpenFileName(QWidget*, const QString&) override { return file_; }
  QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                  QString& value) override {
    return qt_.InputQuery(parent, caption, prompt, value);
  }

 private:
  QString file_;
  trivane::TQtDialogs qt_;
};

bool Save(TfmWindows_Trivane_Set& window, const char* path) {
  // A message that needs more room grows the window; the display takes a moment to follow.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!window.grab().save(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "trivane-settings-shot: cannot write %s\n", path);
    return false;
  }
  std::printf("%s: %d x %d\n", path, window.width(), window.height());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: trivane-settings-shot OUT.png [BAD.tvnx ERROR.png]\n");
    return 1;
  }
  const trivane::TDataModule1 DataModule1(application);
  TChosenFile dialogs(argc == 4 ? QString::fromLocal8Bit(argv[2]) : QString());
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
  if (!Save(window, argv[1])) return 1;
  if (argc == 2) return 0;
  window.Button4->click();
  application.processEvents();
  if (!window.SInfo->text().startsWith(QStringLiteral("Błąd konfiguracji:"))) {
    std::fprintf(stderr, "trivane-settings-shot: %s coded, or could not be read: \"%s\"\n", argv[2],
                 window.SInfo->text().toUtf8().constData());
    return 2;
  }
  return Save(window, argv[3]) ? 0 : 1;
}
