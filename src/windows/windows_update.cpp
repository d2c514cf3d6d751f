#include "windows/windows_update.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/qt_text.h"
#include "workflow/firmware_version.h"

namespace trivane {
namespace {

QString Caption() {
  return QStringLiteral("Aktualizacja TriVane-a do wersji") + QLatin1Char(' ') +
         ToQString(kCarriedFirmware);
}

}  // namespace

TfmWindows_Update::TfmWindows_Update(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(Caption(), context, kInitialProgressMaximum, parent) {
  setObjectName(QStringLiteral("TfmWindows_Update"));

  Label5 = MakeHint(
      "Label5", QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."),
      ConnectionGroup());
  ConnectionRows()->addWidget(Label5);

  auto* update = new QGroupBox(QStringLiteral("Aktualizacja oprogramowania TriVane-a"), this);
  auto* rows = new QVBoxLayout(update);
  Button1 = new QPushButton(QStringLiteral("Połącz i sprawdź TriVane-a"), update);
  Button1->setObjectName(QStringLiteral("Button1"));
  CheckBox1 =
      new QCheckBox(QStringLiteral("Przeprowadź konwersję ustawień konfiguracyjnych"), update);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  Button2 = new QPushButton(QStringLiteral("Aktualizuj Trivane-a"), update);
  Button2->setObjectName(QStringLiteral("Button2"));
  // Button2's tag chooses the workflow (1 KVA, 2 KVB); only a passed check enables it.
  SetTag(Button2, 0);
  Button2->setEnabled(false);
  for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(CheckBox1),
                     static_cast<QWidget*>(Button2)}) {
    rows->addWidget(w);
  }
  rows->addStretch();
  AddControl(Button1);
  AddControl(CheckBox1);
  AddControl(Button2, TEnableRule::Never);

  auto* right = new QVBoxLayout;
  right->addWidget(update, 1);
  right->addWidget(StatusGroup());

  auto* columns = new QHBoxLayout;
  columns->addWidget(ConnectionGroup());
  columns->addLayout(right);
  SetFrameLayout(columns);
  SetTabOrder({Edit1, Edit2, Edit3, Button1, CheckBox1, Button2});
}

}  // namespace trivane
