/*
 * Builds the frameless About box and runs its countdown. ShowAboutBox starts the timer, RunTimer
 * locks the button, and each timer tick reaches Timer1Timer, which counts down and at the end
 * unlocks the button and, with AutoHide, accepts the dialog. The button's enabled state is also
 * what reject looks at, so the lock covers both the button and Escape.
 */
#include "app/gui/about_dlg.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/program_info.h"
#include "app/core/qt_text.h"

namespace qln {

QString AboutVersionText() {
  return ToQString("v. " + GetFileVersionString() + "   " + GetFileDateString());
}

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutDlg");
  setWindowTitle("About Quillon");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(true);
  // The box is its picture: a framed panel with the name and the version.
  setStyleSheet(
      "#AboutDlg { background: #20364f; border: 2px solid #0d1b2a; }"
      "#AboutDlg QLabel { color: #f0f4f8; }");

  auto* title = new QLabel("Quillon", this);
  title->setObjectName("LabelTitle");
  QFont title_font = title->font();
  title_font.setPointSize(28);
  title_font.setBold(true);
  title->setFont(title_font);
  auto* subtitle = new QLabel("Compares database schemas and writes the update script", this);
  subtitle->setObjectName("LabelSubtitle");
  auto* fixed = new QLabel("v. 6.4", this);
  fixed->setObjectName("LabelStaticVer");
  label_ver_ = new QLabel(AboutVersionText(), this);
  label_ver_->setObjectName("LabelVer");

  ok_btn_ = new QPushButton("Ok", this);
  ok_btn_->setObjectName("OkBtn");
  ok_btn_->setDefault(true);
  ok_btn_->setMinimumWidth(90);
  connect(ok_btn_, &QPushButton::clicked, this, &QDialog::accept);

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &TAboutDlg::Timer1Timer);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_btn_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 20);
  layout->addWidget(title);
  layout->addWidget(subtitle);
  layout->addSpacing(18);
  layout->addWidget(fixed);
  layout->addWidget(label_ver_);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // Has to come after the layout is filled, since sizeHint is worked out from it; long version
  // text can widen the box beyond 440 by 230.
  setFixedSize(sizeHint().expandedTo(QSize(440, 230)));
}

void TAboutDlg::RunTimer() {
  TimerCount = 5;
  ok_btn_->setEnabled(false);
  ok_btn_->setText(QString::number(TimerCount));
}

void TAboutDlg::Timer1Timer() {
  // From 5, five ticks show 4, 3, 2, 1 and 0, and the sixth takes this branch, so the button
  // unlocks about six seconds after the start.
  if (TimerCount < 1) {
    ok_btn_->setText("Ok");
    ok_btn_->setEnabled(true);
    timer_->stop();
    if (AutoHide) accept();
  } else {
    --TimerCount;
    ok_btn_->setText(QString::number(TimerCount));
  }
  ok_btn_->repaint();
}

void TAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  emit Shown();
}

void TAboutDlg::reject() {
  // A disabled button means the count is still running, so the request is dropped and the box
  // stays open.
  if (ok_btn_->isEnabled()) QDialog::reject();
}

void ShowAboutBox(bool AutoHide, bool countdown, QWidget* parent, const std::function<void(TAboutDlg&)>& onShown) {
  TAboutDlg box(parent);
  box.AutoHide = AutoHide;
  if (countdown) {
    // The ticks are delivered by the event loop that exec runs below. Without the countdown the
    // timer never starts, so AutoHide has no effect then.
    box.Timer1()->start();
    box.RunTimer();
  }
  // Queued, so onShown runs from the event loop after showEvent has returned and may itself close
  // the box. The lambda keeps its own copy of onShown, and with the box as context object the
  // connection ends with it.
  if (onShown) QObject::connect(&box, &TAboutDlg::Shown, &box, [&box, onShown] { onShown(box); }, Qt::QueuedConnection);
  box.exec();
}

}  // namespace qln
