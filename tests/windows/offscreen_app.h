#pragma once

// The application object that widget tests need, on the offscreen platform so that they run
// without a display. Made on first use and kept for the whole test run.

#include <QApplication>

namespace trivane::testing {

inline QApplication& OffscreenApp() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "trivane_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace trivane::testing
