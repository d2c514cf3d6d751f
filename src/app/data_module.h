#pragma once

#include <QObject>
#include <QPalette>
#include <memory>

#include "images/flash_images.h"
#include "panel/panel_server.h"

class QApplication;

namespace trivane {

// Program-wide data of every tool: the one dark style of all windows, the flash images that the
// update, resources and factory tools assemble and send, and the place of the control panel
// server.
class TDataModule1 final : public QObject {
  Q_OBJECT

 public:
  // Applies the style to the whole application.
  explicit TDataModule1(QApplication& application);

  // The shared dark style.
  static QPalette StyleBook1();

  // Buf_STM and Buf_DB over the program's embedded resources, for the whole run: a preparation
  // overwrites only what it loads, as the controller's tools expect.
  std::unique_ptr<TFlashImages> FlashImages;

  // The control panel server. No tool starts it, so the slot stays empty for the whole run;
  // an owner that creates it calls InternalServerEnable, and destroying it disables it.
  std::unique_ptr<TPanelServer> PanelServer;
};

}  // namespace trivane
