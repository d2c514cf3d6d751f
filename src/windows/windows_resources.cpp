#include "windows/windows_resources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace trivane {

TfmWindows_Resources::TfmWindows_Resources(const TToolContext& context, QWidget* parent)
    : TToolWindowBase(QStringLiteral("Zasoby Trivane-a"), context, kInitialProgressMaximum,
                      parent) {
  setObjectName(QStringLiteral("TfmWindows_Resources"));

  QVBoxLayout* connectionRows = ConnectionRows();
  Label5 = MakeHint(
      "Label5", QStringLiteral("Proszę zamontować w TriVane-ie zworę odblokowującą programowanie."),
      ConnectionGroup());
  connectionRows->addWidget(Label5);
  Button8 = new QPushButton(QStringLiteral("Rozpoznaj Trivane-a"), ConnectionGroup());
  Button8->setObjectName(QStringLiteral("Button8"));
  SetTag(Button8, 1);
  AddControl(Button8);
  connectionRows->addWidget(Button8);
  connectionRows->addWidget(
      new QLabel(QStringLiteral("Docelowa wersja Trivane-a"), ConnectionGroup()));
  ComboBox1 = new QComboBox(ConnectionGroup());
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({QStringLiteral("KVA"), QStringLiteral("KVB")});
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEnabled(false);
  connectionRows->addWidget(ComboBox1);
  connectionRows->addStretch();

  auto* resources = new QGroupBox(QStringLiteral("Strony i grafika użytkownika"), this);
  auto* grid = new QGridLayout(resources);
  for (int k = 0; k < kRows; ++k) {
    HtmlRows[k] = MakeRow(QStringLiteral("Strona \"u%1.cgi\"").arg(k + 1), k, resources, grid, k);
  }
  for (int k = 0; k < kRows; ++k) {
    GifRows[k] =
        MakeRow(QStringLiteral("Grafika \"s%1.gif\"").arg(k + 1), k, resources, grid, kRows + k);
  }

  auto* freeSpace = new QGroupBox(QStringLiteral("Wolna przestrzeń"), this);
  auto* freeRows = new QVBoxLayout(freeSpace);
  Label37 = new QLabel(QStringLiteral("-"), freeSpace);
  Label37->setObjectName(QStringLiteral("Label37"));
  freeRows->addWidget(Label37);

  Button1 = new QPushButton(QStringLiteral("Załaduj zasoby"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Uploading needs a target edition: unavailable until recognition.
  SetTag(Button1, 0);
  Button1->setEnabled(false);
  AddControl(Button1, TEnableRule::ByTag);

  auto* left = new QVBoxLayout;
  left->addWidget(ConnectionGroup(), 1);
  left->addWidget(freeSpace);
  left->addWidget(Button1);

  auto* right = new QVBoxLayout;
  right->addWidget(resources);
  right->addWidget(StatusGroup());

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  SetFrameLayout(columns);
}

TfmWindows_Resources::TResourceRow TfmWindows_Resources::MakeRow(const QString& caption, int slot,
                                                                 QWidget* parent, QGridLayout* grid,
                                                                 int line) {
  TResourceRow row;
  row.Open = new QPushButton(parent);
  row.Open->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  row.Delete = new QPushButton(parent);
  row.Delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  for (QPushButton* button : {row.Open, row.Delete}) {
    button->setToolTip(caption);
    SetTag(button, slot);
    AddControl(button);
  }
  row.Info = new QLabel(QStringLiteral("-"), parent);
  // Room for the longest information text: size, a blank, 16 characters and "...".
  row.Info->setMinimumWidth(row.Info->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
  grid->addWidget(new QLabel(caption, parent), line, 0);
  grid->addWidget(row.Open, line, 1);
  grid->addWidget(row.Delete, line, 2);
  grid->addWidget(row.Info, line, 3);
  return row;
}

}  // namespace trivane
