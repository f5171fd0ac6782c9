// The About box, also the splash of every start: the program's name, its
// version and file time, and an OK button that counts down from 5 before it
// can be pressed. With AutoHide it closes itself when the count ends.
#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace qln {

class TAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutDlg(QWidget* parent = nullptr);

  // Starts the countdown: TimerCount 5, the button disabled and reading "5".
  void RunTimer();
  // One tick of the countdown (every second while the timer runs).
  void Timer1Timer();

  int TimerCount = 0;
  bool AutoHide = false;

  QLabel* LabelVer() const { return label_ver_; }
  QPushButton* OkBtn() const { return ok_btn_; }
  QTimer* Timer1() const { return timer_; }

 signals:
  // The box is on screen (the splash's countdown can be watched from here).
  void Shown();

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape must not close the box while the button counts down.
  void reject() override;

 private:
  QLabel* label_ver_;
  QPushButton* ok_btn_;
  QTimer* timer_;
};

// The version label's text: "v. " + version + three blanks + the file's time.
QString AboutVersionText();

// Shows the box modally: as the splash (with the countdown, closing itself
// with AutoHide) or, without the countdown, as the About command does.
// `onShown` runs once the box is on screen (the tour and the tests drive it).
void ShowAboutBox(bool AutoHide, bool countdown = true, QWidget* parent = nullptr,
                  const std::function<void(TAboutDlg&)>& onShown = {});

}  // namespace qln
