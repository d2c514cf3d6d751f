#pragma once

#include <QWidget>
#include <memory>
#include <string_view>

#include "app/switch_table.h"
#include "windows/tool_context.h"

class QApplication;

namespace trivane {

std::unique_ptr<QWidget> CreateToolWindow(TTool tool, const TToolContext& context);

// The window of the tool that the first argument chooses. Without a match the warning is shown
// through the context's dialogs and the result is null: the program then ends with no window.
std::unique_ptr<QWidget> OpenTool(std::string_view firstArgument, const TToolContext& context);

// The program after its application object exists: opens the tool, creates DataModule1 in
// every case, and runs the message loop until the window is closed. Without a window the loop
// is not entered and the program ends normally. Returns the exit code.
int RunProgram(QApplication& application, std::string_view firstArgument,
               const TToolContext& context);

}  // namespace trivane
