// trivane-windows-shot: pictures of the update, resources and expansion module windows pointed
// at a controller (the TRIVANE_HOST, TRIVANE_PORT and TRIVANE_PASSWORD presets) as an operator
// leaves them: the update window after a check the controller passed, the resources window with
// a page of the user's chosen and the free space after recognition, the expansion module window
// with a few settings chosen.
//
//   trivane-windows-shot UPDATE.png RESOURCES.png EXPANSION.png PAGE.html

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/data_module.h"
#include "images/res_cfg.h"
#include "windows/dialogs.h"
#include "windows/windows_exmv3_set.h"
#include "windows/windows_resources.h"
#include "windows/windows_update.h"
#include "workflow/connection.h"

namespace {

constexpr int kStepTimeoutMs = 30000;

// Lets the window work until `done` holds; false after the time-out.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > kStepTimeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

bool Save(QWidget& window, const char* path) {
  // A message that needs more room grows the window; the display takes a moment to follow.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!window.grab().save(QString::fromLocal8Bit(path), "PNG")) {
    std::fprintf(stderr, "trivane-windows-shot: cannot write %s\n", path);
    return false;
  }
  std::printf("%s: %d x %d\n", path, window.width(), window.height());
  return true;
}

bool Fail(const char* what, const QLabel* info) {
  std::fprintf(stderr, "trivane-windows-shot: %s: \"%s\"\n", what,
               info != nullptr ? info->text().toUtf8().constData() : "");
  return false;
}

bool ShootUpdate(const trivane::TToolContext& context, const char* path) {
  trivane::TfmWindows_Update window(context);
  window.show();
  window.Button1->click();
  if (!WaitFor([&] { return !window.Timer1->isActive(); })) return Fail("no check", window.SInfo);
  if (!window.Button2->isEnabled()) return Fail("the check did not pass", window.SInfo);
  return Save(window, path);
}

bool ShootResources(const trivane::TToolContext& context, const char* path) {
  trivane::TfmWindows_Resources window(context);
  window.show();
  window.Button8->click();
  if (!WaitFor([&] { return !window.Timer7->isActive(); })) return Fail("no answer", window.SInfo);
  if (window.Label37->text() == QStringLiteral("-")) return Fail("no free space", window.SInfo);
  return Save(window, path);
}

bool ShootExpansion(const trivane::TToolContext& context, const char* path) {
  trivane::TfmWindows_Exmv3_Set window(context);
  window.show();
  window.ComboBox1->setCurrentIndex(2);  // "Temperatura DS18B20"
  window.Edit1->setText(QStringLiteral("28FF6A0B1C160333"));
  window.ComboBox5->setCurrentIndex(1);   // port 4: "Modulator PWM"
  window.ComboBox8->setCurrentIndex(1);   // output 1: "DMX Kanał 1"
  window.ComboBox9->setCurrentIndex(18);  // output 2: "PWM Port 4"
  window.ComboBox16->setCurrentIndex(1);  // "Port RS485"
  window.Edit7->setText(QStringLiteral("19200"));
  return Save(window, path);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: trivane-windows-shot UPDATE.png RESOURCES.png EXPANSION.png PAGE.html\n");
    return 1;
  }
  const trivane::TDataModule1 DataModule1(application);
  QTemporaryDir work;
  trivane::TResCfg list;
  list.U_Cgi[0] = QString::fromLocal8Bit(argv[4]).toStdU16String();
  if (!work.isValid() ||
      !trivane::ResCfg_Save(list, work.filePath(QStringLiteral("Res.txt")).toStdString())) {
    std::fprintf(stderr, "trivane-windows-shot: cannot write the resource list\n");
    return 1;
  }
  trivane::TQtDialogs dialogs;
  trivane::TToolContext context;
  context.Dialogs = &dialogs;
  context.Presets = trivane::PresetsFromEnvironment();
  context.FlashImages = DataModule1.FlashImages.get();
  context.WorkDir = work.path().toStdString();

  const bool saved = ShootUpdate(context, argv[1]) && ShootResources(context, argv[2]) &&
                     ShootExpansion(context, argv[3]);
  return saved ? 0 : 2;
}
