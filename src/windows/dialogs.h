#pragma once

#include <QString>

class QWidget;

namespace trivane {

enum class TMessageKind { Warning, Error, Information };

// Every modal dialog of the program goes through this interface, so that tests can answer the
// dialogs instead of a person. Message dialogs have the single button OK, which is also the
// default, and nothing follows from closing them.
class TDialogs {
 public:
  virtual ~TDialogs() = default;

  virtual void ShowMessage(QWidget* parent, TMessageKind kind, const QString& text) = 0;
  // The chosen file, or an empty text when the dialog was cancelled. `filter` is written as
  // "Description|*.ext".
  virtual QString OpenFileName(QWidget* parent, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& filter,
                               const QString& defaultSuffix) = 0;
  // Asks for one line of text; false when cancelled (`value` is then left as it was).
  virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                          QString& value) = 0;
};

// The dialogs a person answers.
class TQtDialogs final : public TDialogs {
 public:
  void ShowMessage(QWidget* parent, TMessageKind kind, const QString& text) override;
  QString OpenFileName(QWidget* parent, const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& filter,
                       const QString& defaultSuffix) override;
  bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                  QString& value) override;
};

// Our messages separate their lines with a lone carriage return, which a Qt label does not
// break on; this gives the text as a label should show it.
QString DisplayText(const QString& text);

// "Description|*.ext" as a Qt file dialog filter, "Description (*.ext)".
QString QtFilter(const QString& filter);

}  // namespace trivane
