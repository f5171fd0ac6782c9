#include "app/core/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace qln {

QString ProgramFolder() {
  // Read on every call: a test may point each case at a folder of its own.
  const QString from_env = qEnvironmentVariable(kProgramFolderVariable);
  if (!from_env.isEmpty()) return QDir::cleanPath(from_env);
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         "/Tessaly/Quillon");
}

QString ProgramFile(const QString& name) {
  return ProgramFolder() + QLatin1Char('/') + name;
}

}  // namespace qln
