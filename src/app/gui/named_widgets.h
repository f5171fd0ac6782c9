// Controls made with an object name, by which the window's tests and its tour find them.
#pragma once

#include <QCheckBox>
#include <QString>
#include <QWidget>

namespace qln {

inline QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace qln
