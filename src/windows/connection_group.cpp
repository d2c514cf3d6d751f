#include "windows/connection_group.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "windows/connection.h"

namespace trivane {
namespace {

QLineEdit* MakeEdit(const char* name, const std::u16string& preset, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setText(QString::fromStdU16String(preset));
  return edit;
}

}  // namespace

TConnectionGroup MakeConnectionGroup(const QString& title, const TConnectionNames& names,
                                     const TConnectionPresets& presets, QWidget* parent) {
  TConnectionGroup group;
  group.Group = new QGroupBox(title, parent);
  group.Rows = new QVBoxLayout(group.Group);
  auto* fields = new QFormLayout;
  fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
  group.Rows->addLayout(fields);

  group.Host = MakeEdit(names.Host, presets.Host, group.Group);
  group.Port = MakeEdit(names.Port, presets.Port, group.Group);
  group.Password = new QLineEdit(group.Group);
  group.Password->setObjectName(QString::fromLatin1(names.Password));
  group.Password->setEchoMode(QLineEdit::Password);
  group.Password->setMaxLength(kPasswordMaxLength);
  group.Password->setText(QString::fromStdU16String(presets.Password));

  fields->addRow(QStringLiteral("Adres Trivane-a"), group.Host);
  fields->addRow(QStringLiteral("Port TCP"), group.Port);
  fields->addRow(QStringLiteral("Hasło sterowania"), group.Password);
  return group;
}

TStatusGroup MakeStatusGroup(int progressMaximum, QWidget* parent) {
  TStatusGroup status;
  status.Group = new QGroupBox(QStringLiteral("Status"), parent);
  auto* rows = new QVBoxLayout(status.Group);
  status.ProgressBar1 = new QProgressBar(status.Group);
  status.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  status.ProgressBar1->setOrientation(Qt::Horizontal);
  status.ProgressBar1->setRange(0, progressMaximum);
  status.ProgressBar1->setValue(0);
  status.SInfo = new QLabel(status.Group);
  status.SInfo->setObjectName(QStringLiteral("SInfo"));
  status.SInfo->setWordWrap(false);
  status.SInfo->setTextFormat(Qt::PlainText);
  // A long message is cut at the group's edge rather than widening the fixed-size window.
  status.SInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  status.SInfo->setMinimumHeight(status.SInfo->fontMetrics().height());
  rows->addWidget(status.ProgressBar1);
  rows->addWidget(status.SInfo);
  return status;
}

QLabel* MakeHint(const char* name, const QString& text, QWidget* parent) {
  auto* hint = new QLabel(text, parent);
  hint->setObjectName(QString::fromLatin1(name));
  hint->setWordWrap(true);
  return hint;
}

}  // namespace trivane
