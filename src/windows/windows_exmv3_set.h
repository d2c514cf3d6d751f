#pragma once

#include <cstdint>
#include <memory>

#include "link/comm_task.h"
#include "windows/tool_context.h"
#include "windows/tool_frame.h"

class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace trivane {

// Expansion module window ("-x"): programs an Exm16 module through its controller. This window
// reports through message dialogs and disables nothing, so it does not share the status-line
// conventions; its settings groups and the programming workflow come with a later change.
class TfmWindows_Exmv3_Set final : public TToolFrame {
  Q_OBJECT

 public:
  explicit TfmWindows_Exmv3_Set(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_Exmv3_Set() override;

  std::unique_ptr<TCommTask> CommTask;
  std::int32_t Id = 0;

  QLineEdit* Edit8 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QLineEdit* Edit10 = nullptr;
  QComboBox* ComboBox21 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace trivane
