#pragma once

#include <array>

#include "windows/tool_window_base.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace trivane {

// User resources window ("-r"): own web pages and graphics for a controller's resource area.
// Its workflows come with a later change; the window already holds its controls.
class TfmWindows_Resources final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Resources(const TToolContext& context, QWidget* parent = nullptr);

  static constexpr int kRows = 8;

  // One row of the resource list: open and delete buttons (tag = slot index) and the
  // information label.
  struct TResourceRow {
    QPushButton* Open = nullptr;
    QPushButton* Delete = nullptr;
    QLabel* Info = nullptr;
  };

  QLabel* Label5 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button8 = nullptr;
  std::array<TResourceRow, kRows> HtmlRows{};
  std::array<TResourceRow, kRows> GifRows{};
  QLabel* Label37 = nullptr;
  QPushButton* Button1 = nullptr;

  // Flash image bytes of a KVA upload: texts image and resource area.
  static constexpr int kInitialProgressMaximum = 557056;

 private:
  TResourceRow MakeRow(const QString& caption, int slot, QWidget* parent, QGridLayout* grid,
                       int line);
};

}  // namespace trivane
