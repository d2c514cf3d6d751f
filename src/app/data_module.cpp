/*
 * Builds the program-wide data module and styles the application. The constructor first creates
 * the flash images over the embedded resources. It then switches the application to the Fusion
 * style when that style exists, and installs the palette that StyleBook1 builds from the fixed
 * colours below. StyleBook1 is static, so the palette can be built without a module.
 */
#include "app/data_module.h"

#include <QApplication>
#include <QStyleFactory>

#include "images/embedded_resources.h"

namespace trivane {
namespace {

// Shared RGB colours of the dark palette; kWindow and kDisabledText each serve more than one role
// below.
const QColor kWindow(45, 45, 48);
const QColor kBase(30, 30, 30);
const QColor kAlternate(55, 55, 58);
const QColor kText(220, 220, 220);
const QColor kDisabledText(120, 120, 120);
const QColor kButton(62, 62, 66);
const QColor kHighlight(0, 122, 204);

}  // namespace

TDataModule1::TDataModule1(QApplication& application)
    : FlashImages(std::make_unique<TFlashImages>(EmbeddedResources())) {
  setObjectName(QStringLiteral("DataModule1"));
  // Fusion draws every control from the palette, so one palette styles the whole program
  // alike on any desktop.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    // When Fusion cannot be created, the platform's own style stays, but the palette below is
    // still installed.
    application.setStyle(fusion);
  }
  application.setPalette(StyleBook1());
}

QPalette TDataModule1::StyleBook1() {
  QPalette palette;
  palette.setColor(QPalette::Window, kWindow);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Base, kBase);
  palette.setColor(QPalette::AlternateBase, kAlternate);
  palette.setColor(QPalette::ToolTipBase, kWindow);
  palette.setColor(QPalette::ToolTipText, kText);
  palette.setColor(QPalette::PlaceholderText, kDisabledText);
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::Button, kButton);
  palette.setColor(QPalette::ButtonText, kText);
  // Each setColor without a group sets the colour for all groups, so disabled widgets start with
  // these same colours.
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Link, kHighlight);
  palette.setColor(QPalette::Highlight, kHighlight);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  // Only these three text roles and Base are overridden for disabled widgets; every other role
  // keeps the colour set above.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, kDisabledText);
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, kWindow);
  return palette;
}

}  // namespace trivane
