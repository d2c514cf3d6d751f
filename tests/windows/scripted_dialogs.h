#pragma once

// Dialogs answered by the test instead of a person: messages are recorded, file and input
// dialogs take their answers from queues (cancelled when the queue is empty).

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "windows/dialogs.h"

namespace trivane::testing {

class ScriptedDialogs final : public TDialogs {
 public:
  struct Message {
    TMessageKind Kind;
    QString Text;
  };

  void ShowMessage(QWidget*, TMessageKind kind, const QString& text) override {
    Messages.push_back({kind, text});
  }
  QString OpenFileName(QWidget*, const QString& filter) override {
    Filters.push_back(filter);
    return Next(FileAnswers);
  }
  QString SaveFileName(QWidget*, const QString& filter, const QString&) override {
    Filters.push_back(filter);
    return Next(FileAnswers);
  }
  bool InputQuery(QWidget*, const QString&, const QString&, QString& value) override {
    if (InputAnswers.empty()) return false;
    value = Next(InputAnswers);
    return true;
  }

  std::vector<Message> Messages;
  QStringList Filters;
  std::deque<QString> FileAnswers;
  std::deque<QString> InputAnswers;

 private:
  static QString Next(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace trivane::testing
