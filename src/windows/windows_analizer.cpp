#include "windows/windows_analizer.h"

#include <QLabel>
#include <QVBoxLayout>

namespace trivane {

TfmWindows_Analizer::TfmWindows_Analizer(QWidget* parent)
    : TToolFrame(QStringLiteral("Analizator trivane-a"), parent) {
  setObjectName(QStringLiteral("TfmWindows_Analizer"));
  Label1 = new QLabel(QStringLiteral("Opcja będzie dostępna wkrótce"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  setFixedSize(kWidth, kHeight);
}

}  // namespace trivane
