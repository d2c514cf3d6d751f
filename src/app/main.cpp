#include <QApplication>
#include <string>

#include "app/entry.h"
#include "app/switch_table.h"
#include "app/translations.h"
#include "windows/dialogs.h"

int main(int argc, char* argv[]) {
  // Taken before the application object removes the arguments it understands itself: only the
  // first argument as given chooses the tool.
  const std::string firstArgument(trivane::FirstArgument(argc, argv));
  QApplication application(argc, argv);
  trivane::InstallPolishTranslations(application);

  trivane::TQtDialogs dialogs;
  trivane::TToolContext context;
  context.Dialogs = &dialogs;
  context.Presets = trivane::PresetsFromEnvironment();
  return trivane::RunProgram(application, firstArgument, context);
}
