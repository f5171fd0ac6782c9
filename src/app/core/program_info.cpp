#include "app/core/program_info.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

namespace qln {

std::string GetFileVersionString() {
  return QLN_VERSION;
}

std::string GetFileDateString() {
  // Without an application object the running program is still named by the
  // process's own link to its file.
  const QString program = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath()
                                                                   : QStringLiteral("/proc/self/exe");
  const QFileInfo file(program);
  if (!file.exists()) return {};
  const QDateTime modified = file.lastModified();
  return modified.isValid() ? modified.toString("dd/MM/yyyy hh:mm:ss").toStdString() : std::string();
}

}  // namespace qln
