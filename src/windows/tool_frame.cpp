/*
 * Sets up the shared window frame: a titled window with only the system menu and close box, a
 * layout that fixes the window's size, a chained tab order, and centring on the first show.
 */
#include "windows/tool_frame.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>

namespace trivane {

TToolFrame::TToolFrame(const QString& caption, QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(caption);
}

void TToolFrame::SetFrameLayout(QLayout* layout) {
  setLayout(layout);
  // With SetFixedSize the window takes the layout's size hint and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TToolFrame::SetTabOrder(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    // Each control tabs to the next one given; a list of one or none changes nothing.
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

void TToolFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centred only once; later shows keep wherever the window was moved.
  if (centred_) return;
  centred_ = true;
  // The widget's own screen, else the primary one; when both are null the window is not moved.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    // The frame geometry includes the title bar, so the whole window is centred.
    QRect area = frameGeometry();
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
  }
}

}  // namespace trivane
