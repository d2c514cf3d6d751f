#include "windows/connection_group.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "workflow/connection.h"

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
  // A long message (a coder's error with the failing line) wraps within the group, which grows
  // downwards, instead of widening the window or being cut at the group's edge; the tooltip
  // holds the whole text as well.
  status.SInfo->setWordWrap(true);
  status.SInfo->setTextFormat(Qt::PlainText);
  status.SInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  status.SInfo->setSizePolicy(policy);
  status.SInfo->setMinimumHeight(status.SInfo->fontMetrics().height());
  rows->addWidget(status.ProgressBar1);
  rows->addWidget(status.SInfo);
  return status;
}

void SetStatusText(QLabel* SInfo, const QString& text) {
  SInfo->setText(text);
  SInfo->setToolTip(text);
  // The label takes the group's width; asking for the height its wrapped text needs at that
  // width makes the fixed-size window's layout give it the room (growing the window if it must).
  const int oneLine = SInfo->fontMetrics().height();
  const int wrapped = SInfo->width() > 0 ? SInfo->heightForWidth(SInfo->width()) : oneLine;
  SInfo->setMinimumHeight(std::max(oneLine, wrapped));
}

QLabel* MakeHint(const char* name, const QString& text, QWidget* parent) {
  auto* hint = new QLabel(text, parent);
  hint->setObjectName(QString::fromLatin1(name));
  hint->setWordWrap(true);
  return hint;
}

}  // namespace trivane
