#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "images/res_cfg.h"
#include "windows/tool_window_base.h"
#include "workflow/edition.h"
#include "workflow/resources_upload.h"
#include "workflow/settings_workflows.h"

class QCloseEvent;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace trivane {

class TFlashImages;

// User resources window ("-r"): own web pages and graphics for a controller's resource area.
// Network work runs as timer chains over the task engine:
//   Button8: Timer7 (version, target edition, free space)
//   Button1 on KVA: Timer4 (configuration read) -> Timer1 (texts read, assembly) -> Timer2
//     (flash save) -> Timer5 (configuration written back)
//   Button1 on KVB: assembly in the handler -> Timer3 (flash save)
// The row buttons and the free space work at once in their handlers.
class TfmWindows_Resources final : public TToolWindowBase {
  Q_OBJECT

 public:
  explicit TfmWindows_Resources(const TToolContext& context, QWidget* parent = nullptr);
  ~TfmWindows_Resources() override;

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
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* Timer3 = nullptr;
  QTimer* Timer4 = nullptr;
  QTimer* Timer5 = nullptr;
  QTimer* Timer7 = nullptr;

  // The user's list, loaded from "Res.txt" when the window opens.
  TResCfg ResCfg;
  // Flash bytes left after the last assembly.
  std::int32_t FreeFlash = 0;

  // The bar's maximum when the window opens: a KVA texts image and the resource area. Each
  // upload sets its own.
  static constexpr int kInitialProgressMaximum = 557056;

  // Slot `Idx` (0 to 7) of the pages or graphics takes the name, and its row label follows.
  void SetHtmlFileInfo(int Idx, std::u16string_view FileName);
  void SetGifFileInfo(int Idx, std::u16string_view FileName);
  // Assembles the area for the target edition and shows the free space; warns when it fails.
  void ResourceInfo();
  // The edition chosen in ComboBox1 by the last recognition; None when it shows no item.
  TEdition TargetEdition() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void Button1Click();
  void Button8Click();
  void TimerTick();

 private:
  TResourceRow MakeRow(const QString& caption, int slot, QWidget* parent, QGridLayout* grid,
                       int line);
  void OpenHtmlClick(const QWidget* button);
  void DeleteHtmlClick(const QWidget* button);
  void OpenGifClick(const QWidget* button);
  void DeleteGifClick(const QWidget* button);
  void UploadEnded(const TWorkflowReport& report);
  // Writes the configuration of an upload that did not write it back; the text naming the file.
  std::u16string KeepUnrestoredConfig() const;

  TFlashImages* flashImages_;
  std::filesystem::path workDir_;
  std::unique_ptr<TResourcesUpload> upload_;
};

}  // namespace trivane
