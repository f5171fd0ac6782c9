/*
 * Puts prompts on the screen from whichever thread asks. Each method looks up the application
 * object, leaves the prompt to a windowless prompter when there is none, and otherwise passes a
 * lambda to OnMainThread, which returns after the lambda has run.
 */
#include "app/gui/message_box_prompter.h"

#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include "app/core/qt_text.h"
#include "app/gui/login_dlg.h"

namespace qln {

namespace {

QApplication* WindowApplication() {
  // The cast gives null for a missing application object and also for a plain QCoreApplication,
  // which cannot show widgets.
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Runs a prompt on the main thread and returns once it was answered.
void OnMainThread(QApplication* app, const std::function<void()>& prompt) {
  // A blocking queued call to the caller's own thread would deadlock, so the main thread runs the
  // prompt directly.
  if (QThread::currentThread() == app->thread())
    prompt();
  else
    QMetaObject::invokeMethod(app, prompt, Qt::BlockingQueuedConnection);
}

}  // namespace

void TMessageBoxPrompter::ShowMessage(std::string_view text) {
  QApplication* app = WindowApplication();
  if (app == nullptr) {  // no window system (yet): the message must not be lost
    TStderrPrompter().ShowMessage(text);
    return;
  }
  const QString message = ToQString(text);
  OnMainThread(app, [message] {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
  });
}

bool TMessageBoxPrompter::Confirm(std::string_view text) {
  QApplication* app = WindowApplication();
  if (app == nullptr) return TPrompter::Confirm(text);
  const QString question = ToQString(text);
  bool yes = false;
  // The reference to yes stays valid because OnMainThread blocks until the box is closed. No is
  // the default button.
  OnMainThread(app, [&yes, question] {
    yes = QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(), question,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  });
  return yes;
}

bool TMessageBoxPrompter::DatabaseLogin(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                                        std::string& RoleName) {
  QApplication* app = WindowApplication();
  if (app == nullptr) return TPrompter::DatabaseLogin(DatabaseName, UserName, Password, RoleName);
  bool ok = false;
  OnMainThread(app, [&] { ok = ShowLoginDialog(DatabaseName, UserName, Password, RoleName); });
  return ok;
}

}  // namespace qln
