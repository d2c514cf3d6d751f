#pragma once

class QApplication;

namespace trivane {

// Makes Qt's own texts (file dialogs, message box buttons, the input dialog) Polish, so that the
// operator sees one language. Qt's catalogue comes from its translations folder; the tool's own
// texts are Polish already. False when the catalogue is missing: Qt then keeps English.
bool InstallPolishTranslations(QApplication& application);

}  // namespace trivane
