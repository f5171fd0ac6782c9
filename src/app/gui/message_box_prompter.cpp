#include "app/gui/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include "app/core/qt_text.h"

namespace qln {

void TMessageBoxPrompter::ShowMessage(std::string_view text) {
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) {  // no window system (yet): the message must not be lost
    TStderrPrompter().ShowMessage(text);
    return;
  }
  const QString message = ToQString(text);
  const auto show = [message] {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
  };
  if (QThread::currentThread() == app->thread())
    show();
  else
    QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

}  // namespace qln
