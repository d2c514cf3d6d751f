#include "windows/windows_fabprog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "windows/connection_group.h"
#include "windows/qt_text.h"
#include "windows/tool_context.h"
#include "workflow/firmware_version.h"

namespace trivane {
namespace {

// Full scale of the bar: bootloader phase up to 1024, network phase of the F101 board to 2324.
constexpr int kProgressMaximum = 2324;

QString Caption() {
  return QStringLiteral("Programator fabryczny wersja") + QLatin1Char(' ') +
         ToQString(kCarriedFirmware);
}

}  // namespace

TfmWindows_FabProg::TfmWindows_FabProg(const TToolContext& context, QWidget* parent)
    : TToolFrame(Caption(), parent) {
  setObjectName(QStringLiteral("TfmWindows_FabProg"));

  const TConnectionGroup connection = MakeConnectionGroup(QStringLiteral("Parametry połączenia"),
                                                          kConnectionEdits, context.Presets, this);
  Edit1 = connection.Host;
  Edit2 = connection.Port;
  Edit3 = connection.Password;
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) edit->setEnabled(false);
  connection.Rows->addStretch();

  Label1 = MakeHint("Label1",
                    QStringLiteral("Trivane musi być podłączony do programatora oraz sieci LAN o "
                                   "następujących parametrach 192.168.0.xxx oraz 255.255.255.0"),
                    this);

  const TStatusGroup status = MakeStatusGroup(kProgressMaximum, this);
  SInfo = status.SInfo;
  ProgressBar1 = status.ProgressBar1;

  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(status.Group);
  right->addStretch();

  auto* columns = new QHBoxLayout;
  columns->addWidget(connection.Group);
  columns->addLayout(right);
  SetFrameLayout(columns);
}

}  // namespace trivane
