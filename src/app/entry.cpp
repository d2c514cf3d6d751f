/*
 * Turns the first argument into a tool window and runs it. CreateToolWindow maps each tool to its
 * window class. OpenTool looks the argument up and warns when nothing matches. RunProgram creates
 * DataModule1 before anything else, so the palette also styles the warning, and it enters the
 * message loop only when a window exists.
 */
#include "app/entry.h"

#include <QApplication>

#include "app/data_module.h"
#include "windows/dialogs.h"
#include "windows/qt_text.h"
#include "windows/windows_analizer.h"
#include "windows/windows_exmv3_set.h"
#include "windows/windows_fabprog.h"
#include "windows/windows_resources.h"
#include "windows/windows_trivane_set.h"
#include "windows/windows_update.h"

namespace trivane {

std::unique_ptr<QWidget> CreateToolWindow(TTool tool, const TToolContext& context) {
  switch (tool) {
    case TTool::Update:
      return std::make_unique<TfmWindows_Update>(context);
    case TTool::Resources:
      return std::make_unique<TfmWindows_Resources>(context);
    case TTool::TrivaneSet:
      return std::make_unique<TfmWindows_Trivane_Set>(context);
    case TTool::Exmv3Set:
      return std::make_unique<TfmWindows_Exmv3_Set>(context);
    case TTool::Analizer:
      return std::make_unique<TfmWindows_Analizer>();
    case TTool::FabProg:
      return std::make_unique<TfmWindows_FabProg>(context);
  }
  // Reached only for a value outside the enumeration.
  return nullptr;
}

std::unique_ptr<QWidget> OpenTool(std::string_view firstArgument, const TToolContext& context) {
  if (const std::optional<TTool> tool = FindTool(firstArgument)) {
    return CreateToolWindow(*tool, context);
  }
  // No parent window exists yet, so the warning has none.
  DialogsOf(context).ShowMessage(nullptr, TMessageKind::Warning, ToQString(kMsgNoSwitch));
  return nullptr;
}

int RunProgram(QApplication& application, std::string_view firstArgument,
               const TToolContext& context) {
  const TDataModule1 DataModule1(application);
  TToolContext shared = context;
  // A context that already carries flash images keeps them; otherwise the module's images are used
  // for the whole run.
  if (shared.FlashImages == nullptr) shared.FlashImages = DataModule1.FlashImages.get();
  // The window is declared after DataModule1, so it is destroyed first, while the flash images it
  // may point to still exist.
  std::unique_ptr<QWidget> window = OpenTool(firstArgument, shared);
  if (!window) return 0;
  window->show();
  return application.exec();
}

}  // namespace trivane
