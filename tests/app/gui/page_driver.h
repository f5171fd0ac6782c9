// Plays a modal dialog that a command opens: once the dialog shows, `play`
// acts as the user (ticks boxes, presses buttons, may wait for runs) and
// closes it. False when no such dialog showed.
#pragma once

#include <functional>

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace qln::test {

template <typename Dialog>
bool PlayDialog(const std::function<void()>& open, const std::function<void(Dialog&)>& play) {
  bool played = false;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    driver.stop();
    played = true;
    play(*dialog);
  });
  driver.start();
  open();
  return played;
}

template <typename Dialog>
bool PlayDialog(QAction* command, const std::function<void(Dialog&)>& play) {
  return PlayDialog<Dialog>([command] { command->trigger(); }, play);
}

}  // namespace qln::test
