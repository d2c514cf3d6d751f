// The settings window's file work, done at once in the button handlers: saving the preview
// (Button3), loading and appending text configurations (Button4, Button5), importing binary
// backups (Button6, Button7) and clearing everything (Button9).

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "windows/dialogs.h"
#include "windows/qt_text.h"
#include "windows/windows_trivane_set.h"
#include "workflow/backup_file.h"
#include "workflow/settings_messages.h"
#include "workflow/status_messages.h"
#include "workflow/text_file_io.h"

namespace trivane {
namespace {

const QString kTextFilter = QStringLiteral("Ustawienia tekstowe|*.tvnx");
const QString kTextSuffix = QStringLiteral("tvnx");
const QString kSettingsImageFilter = QStringLiteral("Ustawienia trivane-a|*.tvc");
const QString kTextsImageFilter = QStringLiteral("Teksty trivane-a|*.tvt");

std::filesystem::path PathOf(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

std::u16string_view SaveMessage(TTextSave outcome) {
  switch (outcome) {
    case TTextSave::Saved:
      break;
    case TTextSave::SavedAsUtf8:
      return kMsgSavedAsUtf8;
    case TTextSave::NotWritten:
      return kMsgFileNotWritten;
  }
  return {};
}

}  // namespace

std::u16string TfmWindows_Trivane_Set::PreviewFileText() const {
  // The raw text, not toPlainText(): that one turns no-break spaces into plain ones, which
  // would change a file on its way through the preview.
  return FileTextOf(Memo2->document()->toRawText().toStdU16String());
}

void TfmWindows_Trivane_Set::ShowInPreview(std::u16string_view fileText) {
  Memo2->setExtraSelections({});
  Memo2->setPlainText(ToQString(PreviewTextOf(fileText)));
}

void TfmWindows_Trivane_Set::MarkPreviewLine(int line) {
  const QTextBlock block = Memo2->document()->findBlockByNumber(line - 1);
  if (line <= 0 || !block.isValid()) return;
  QTextEdit::ExtraSelection mark;
  mark.cursor = QTextCursor(block);
  mark.format.setBackground(QColor(0x8b, 0x1a, 0x1a));
  mark.format.setForeground(Qt::white);
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  Memo2->setExtraSelections({mark});
  // The cursor goes to the line's start, and the preview scrolls to show it.
  Memo2->setTextCursor(QTextCursor(block));
  Memo2->centerCursor();
}

void TfmWindows_Trivane_Set::Button3Click() {
  const std::u16string text = PreviewFileText();
  if (text.empty()) return;
  const QString name = Dialogs().SaveFileName(this, kTextFilter, kTextSuffix);
  if (name.isEmpty()) return;
  const std::u16string_view message =
      SaveMessage(SaveTextFile(PathOf(name), text, PreviewEncoding));
  if (!message.empty()) ShowInfo(message);
}

void TfmWindows_Trivane_Set::LoadTextFile(TCodeMode mode) {
  const QString name = Dialogs().OpenFileName(this, kTextFilter);
  if (name.isEmpty()) return;
  const std::optional<TDecodedText> file = ReadTextFile(PathOf(name));
  if (!file) {
    ShowInfo(FileMessage(kMsgNoFileAccess, name.toStdU16String()));
    return;
  }
  PreviewEncoding = file->Encoding;
  ShowInPreview(file->Text);
  Settings = PreviewFileText();
  const TCodingOutcome outcome = CodeFileSettings(*Images, TargetEdition(), Settings, mode);
  ShowInfo(outcome.Message);
  MarkPreviewLine(outcome.FailedLine);
}

void TfmWindows_Trivane_Set::Button4Click() {
  LoadTextFile(TCodeMode::Fresh);
}

void TfmWindows_Trivane_Set::Button5Click() {
  LoadTextFile(TCodeMode::Append);
}

void TfmWindows_Trivane_Set::ImportBackup(const QString& filter, std::span<std::uint8_t> image) {
  const QString name = Dialogs().OpenFileName(this, filter);
  if (name.isEmpty()) return;
  switch (ReadBackupFile(PathOf(name), image)) {
    case TBackupRead::NotOpened:
      return;
    case TBackupRead::WrongSize:
      ShowInfo(kMsgWrongFileSize);
      return;
    case TBackupRead::Loaded:
      break;
  }
  // The imported image was not coded here: the remap tables no longer describe its circuits.
  Images->RemapMatchesImages = 0;
  // Backups are KVA images whatever the target edition; the settings and texts images decode
  // together, so importing both files in turn shows the whole configuration.
  Settings = DecodeBackupImages(*Images, CheckBox1->isChecked());
  ShowInPreview(Settings);
}

void TfmWindows_Trivane_Set::Button6Click() {
  ImportBackup(kSettingsImageFilter, ImageBytes(Images->TrivaneKVAConfig));
}

void TfmWindows_Trivane_Set::Button7Click() {
  ImportBackup(kTextsImageFilter, ImageBytes(Images->TrivaneKVAText));
}

void TfmWindows_Trivane_Set::Button9Click() {
  Memo2->clear();
  ClearSettingsImages(*Images);
}

}  // namespace trivane
