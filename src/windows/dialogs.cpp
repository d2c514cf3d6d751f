/*
 * Implements the Qt dialogs behind TDialogs and two text helpers: DisplayText turns lone carriage
 * returns into line feeds for labels, and QtFilter rewrites the program's filter syntax for
 * QFileDialog.
 */
#include "windows/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace trivane {

QString DisplayText(const QString& text) {
  QString shown = text;
  // Pairs first, so "\r\n" becomes one line break rather than two.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QString QtFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  // Without a bar the text is used as given.
  if (bar < 0) return filter;
  // Everything after the first bar goes inside the brackets: "Images|*.bin" gives "Images
  // (*.bin)".
  return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

void TQtDialogs::ShowMessage(QWidget* parent, TMessageKind kind, const QString& text) {
  QMessageBox::Icon icon = QMessageBox::Information;
  if (kind == TMessageKind::Warning) icon = QMessageBox::Warning;
  if (kind == TMessageKind::Error) icon = QMessageBox::Critical;
  // No window title.
  QMessageBox box(icon, QString(), DisplayText(text), QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

QString TQtDialogs::OpenFileName(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(filter));
}

QString TQtDialogs::SaveFileName(QWidget* parent, const QString& filter,
                                 const QString& defaultSuffix) {
  QFileDialog dialog(parent, QString(), QString(), QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // An accepted dialog with nothing selected also gives an empty text.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool TQtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString& value) {
  bool accepted = false;
  const QString entered =
      QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &accepted);
  // A cancelled dialog leaves value untouched.
  if (accepted) value = entered;
  return accepted;
}

}  // namespace trivane
