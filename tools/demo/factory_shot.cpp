// trivane-factory-shot: a picture of the factory programming window after a whole run of a new
// F101 unit: the serial number and MAC address from the production database, the bootloader run
// on a simulated chip (started here, on a pseudo-terminal), the network phase sent to the
// controller of the TRIVANE_HOST, TRIVANE_PORT and TRIVANE_PASSWORD presets, and the record.
// The database is the one of scripts/test_db.sh: TRIVANE_TEST_DB_HOST, TRIVANE_TEST_DB_PORT and
// TRIVANE_TEST_DB_PASSWORD name it.
//
//   trivane-factory-shot FACTORY.png

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "app/data_module.h"
#include "bootsim/boot_simulator.h"
#include "windows/dialogs.h"
#include "windows/tool_context.h"
#include "windows/windows_fabprog.h"
#include "workflow/connection.h"

namespace {

constexpr int kRunTimeoutMs = 180000;

// The operator of the picture: confirms every message (the replug instructions of the F101
// board) at once.
class TConfirmingDialogs final : public trivane::TDialogs {
 public:
  void ShowMessage(QWidget*, trivane::TMessageKind, const QString&) override {}
  QString OpenFileName(QWidget*, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
  bool InputQuery(QWidget*, const QString&, const QString&, QString&) override { return false; }
};

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: trivane-factory-shot FACTORY.png\n");
    return 1;
  }
  trivane::bootsim::BootSimOptions chipOptions;
  chipOptions.ProductId = 0x0410;
  chipOptions.Pacing = false;
  trivane::bootsim::BootSimulator chip(chipOptions);
  if (!chip.Start()) {
    std::fprintf(stderr, "trivane-factory-shot: no pseudo-terminal for the chip\n");
    return 1;
  }
  setenv("TRIVANE_COM1", chip.SlavePath().c_str(), 1);
  setenv(trivane::kEnvDbPort, Env("TRIVANE_TEST_DB_PORT"), 1);

  const trivane::TDataModule1 DataModule1(application);
  TConfirmingDialogs dialogs;
  trivane::TToolContext context;
  context.Dialogs = &dialogs;
  context.Presets = trivane::PresetsFromEnvironment();
  context.FlashImages = DataModule1.FlashImages.get();

  trivane::TfmWindows_FabProg window(context);
  window.Edit4->setText(QString::fromLocal8Bit(Env("TRIVANE_TEST_DB_HOST")));
  window.Edit5->setText(QString::fromLocal8Bit(Env("TRIVANE_TEST_DB_PASSWORD")));
  window.show();
  window.Button1Click();
  window.ComboBox2->setCurrentText(QStringLiteral("PL"));
  window.ComboBox3->setCurrentText(QStringLiteral("KVAC"));
  window.ComboBox4->setCurrentText(QStringLiteral("M1Q"));
  window.ComboBoxChange();
  if (!window.Button2->isEnabled()) {
    std::fprintf(stderr, "trivane-factory-shot: not ready: \"%s\"\n",
                 window.GroupBox->title().toUtf8().constData());
    return 2;
  }
  window.Button2Click();
  QElapsedTimer clock;
  clock.start();
  while (window.Busy() && clock.elapsed() < kRunTimeoutMs)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (window.GroupBox->title() != QStringLiteral("GOTOWE !!!")) {
    std::fprintf(stderr, "trivane-factory-shot: the run ended with \"%s\"\n",
                 window.GroupBox->title().toUtf8().constData());
    return 2;
  }
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "trivane-factory-shot: cannot write %s\n", argv[1]);
    return 2;
  }
  std::printf("%s: %d x %d\n", argv[1], window.width(), window.height());
  return 0;
}
