#pragma once

#include <QWidget>
#include <initializer_list>

class QLayout;

namespace trivane {

// The frame every tool window shares: a caption, a single border with only the close box, a
// size that cannot be changed, and a place in the centre of the screen when first shown.
class TToolFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TToolFrame(const QString& caption, QWidget* parent = nullptr);

 protected:
  // Installs the window's layout and fixes the window at the size the layout asks for. The
  // size follows the layout when fonts or the style change (other scaling, the shared style
  // applied after creation), but the user cannot change it.
  void SetFrameLayout(QLayout* layout);

  // Tab order through the given controls, in the order of the layout.
  void SetTabOrder(std::initializer_list<QWidget*> controls);

  void showEvent(QShowEvent* event) override;

 private:
  bool centred_ = false;
};

}  // namespace trivane
