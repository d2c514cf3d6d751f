#include "windows/windows_exmv3_set.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/connection_group.h"

namespace trivane {

TfmWindows_Exmv3_Set::TfmWindows_Exmv3_Set(const TToolContext& context, QWidget* parent)
    : TToolFrame(QStringLiteral("Ustawienia modułu rozszerzeń Exm16"), parent) {
  setObjectName(QStringLiteral("TfmWindows_Exmv3_Set"));

  const TConnectionGroup trivane =
      MakeConnectionGroup(QStringLiteral("Trivane"), TConnectionNames{"Edit8", "Edit9", "Edit10"},
                          context.Presets, this);
  Edit8 = trivane.Host;
  Edit9 = trivane.Port;
  Edit10 = trivane.Password;

  auto* module = new QFormLayout;
  module->setRowWrapPolicy(QFormLayout::WrapAllRows);
  ComboBox21 = new QComboBox(trivane.Group);
  ComboBox21->setObjectName(QStringLiteral("ComboBox21"));
  ComboBox21->addItems(
      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  ComboBox21->setCurrentIndex(0);
  module->addRow(QStringLiteral("Modul"), ComboBox21);
  trivane.Rows->addLayout(module);
  Button1 = new QPushButton(QStringLiteral("Programuj"), trivane.Group);
  Button1->setObjectName(QStringLiteral("Button1"));
  trivane.Rows->addWidget(Button1);
  trivane.Rows->addStretch();

  auto* columns = new QHBoxLayout;
  columns->addWidget(trivane.Group);
  SetFrameLayout(columns);
  SetTabOrder({Edit8, Edit9, Edit10, ComboBox21, Button1});
}

TfmWindows_Exmv3_Set::~TfmWindows_Exmv3_Set() {
  CommTask.reset();
}

void TfmWindows_Exmv3_Set::closeEvent(QCloseEvent* event) {
  CommTask.reset();
  TToolFrame::closeEvent(event);
}

}  // namespace trivane
