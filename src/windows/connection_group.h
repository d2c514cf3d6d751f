#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace trivane {

struct TConnectionPresets;

// The group of connection fields: address, port and control password, each under its label.
// The group's layout takes further rows below the fields (hints, buttons of the window).
struct TConnectionGroup {
  QGroupBox* Group = nullptr;
  QVBoxLayout* Rows = nullptr;
  QLineEdit* Host = nullptr;
  QLineEdit* Port = nullptr;
  QLineEdit* Password = nullptr;
};

struct TConnectionNames {
  const char* Host;
  const char* Port;
  const char* Password;
};

inline constexpr TConnectionNames kConnectionEdits{"Edit1", "Edit2", "Edit3"};

// Control passwords are at most this many characters.
inline constexpr int kPasswordMaxLength = 16;

TConnectionGroup MakeConnectionGroup(const QString& title, const TConnectionNames& names,
                                     const TConnectionPresets& presets, QWidget* parent);

// The "Status" group: the status line SInfo above the progress bar ProgressBar1.
struct TStatusGroup {
  QGroupBox* Group = nullptr;
  QLabel* SInfo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
};

TStatusGroup MakeStatusGroup(int progressMaximum, QWidget* parent);

// Writes the status line: the label wraps the text and its tooltip holds all of it.
void SetStatusText(QLabel* SInfo, const QString& text);

// A label that wraps its text within a fixed width (hints in narrow columns).
QLabel* MakeHint(const char* name, const QString& text, QWidget* parent);

}  // namespace trivane
