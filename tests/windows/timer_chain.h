#pragma once

// Pressing a tool window's button and letting the timer chain it starts run to its end, with a
// look at the window at every turn of the event loop.

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace trivane::testing {

inline int ActiveTimers(const std::vector<QTimer*>& timers) {
  return static_cast<int>(
      std::count_if(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); }));
}

// Appends `value` when it differs from the last one noted, so a list shows each change once.
template <class List, class Value>
void NoteChange(List& seen, const Value& value) {
  if (seen.empty() || seen.back() != value) seen.push_back(value);
}

// Presses `button` and processes events until none of `timers` is active, calling `observe`
// at every turn and once more at the end. False when the chain is still running after `waitMs`.
inline bool PressAndWaitForChain(QPushButton* button, const std::vector<QTimer*>& timers,
                                 int waitMs, const std::function<void()>& observe) {
  QTest::mouseClick(button, Qt::LeftButton);
  const bool ended = QTest::qWaitFor(
      [&] {
        observe();
        return ActiveTimers(timers) == 0;
      },
      waitMs);
  observe();
  return ended;
}

}  // namespace trivane::testing
